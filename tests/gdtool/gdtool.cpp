// gdtool COMMAND ...
//   scene NAME FILE.png      draw a registered scene with gd and write it
//   scenes                   list the registered scenes
//   compare A B              print gdImageCompare's flags for two image files
//   info FILE                print width, height, colours, transparent, interlace
//   pixel FILE X Y           print the palette index and its red, green, blue
//   version                  print gd's version
#include "gdtool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

std::map<std::string, SceneFunction>& Scenes() {
    static std::map<std::string, SceneFunction> scenes;
    return scenes;
}

struct CloseFile {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;

struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

Image Load(const char* path) {
    Image im(ReadImage(path));
    if (!im) {
        fprintf(stderr, "gdtool: cannot read %s\n", path);
        exit(2);
    }
    return im;
}

int Usage() {
    fputs("usage: gdtool scene NAME FILE | scenes | compare A B | info FILE | pixel FILE X Y\n",
          stderr);
    return 2;
}

}  // namespace

Scene::Scene(const char* name, SceneFunction draw) { Scenes()[name] = draw; }

gdImagePtr ReadImage(const std::string& path) {
    File file(fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    gdImagePtr im = nullptr;
    if (EndsWith(path, ".png")) im = gdImageCreateFromPng(file.get());
    else if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) im = gdImageCreateFromJpeg(file.get());
    else if (EndsWith(path, ".gd2")) im = gdImageCreateFromGd2(file.get());
    else if (EndsWith(path, ".gd")) im = gdImageCreateFromGd(file.get());
    else if (EndsWith(path, ".xbm")) im = gdImageCreateFromXbm(file.get());
    else if (EndsWith(path, ".wbmp")) im = gdImageCreateFromWBMP(file.get());
    if (im && gdImageTrueColor(im) && !gdImageTrueColorToPalette(im, 0, gdMaxColors)) {
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "version") {
        printf("%s\n", GD_VERSION_STRING);
        return 0;
    }
    if (command == "scenes") {
        for (const auto& scene : Scenes()) printf("%s\n", scene.first.c_str());
        return 0;
    }
    if (command == "scene" && argc == 4) {
        auto found = Scenes().find(argv[2]);
        if (found == Scenes().end()) {
            fprintf(stderr, "gdtool: no scene %s\n", argv[2]);
            return 2;
        }
        Image im(found->second());
        File out(fopen(argv[3], "wb"));
        if (!im || !out) return 2;
        gdImagePng(im.get(), out.get());
        return 0;
    }
    if (command == "compare" && argc == 4) {
        Image a = Load(argv[2]), b = Load(argv[3]);
        printf("%d\n", gdImageCompare(a.get(), b.get()));
        return 0;
    }
    if (command == "info" && argc == 3) {
        Image im = Load(argv[2]);
        printf("%dx%d colours=%d transparent=%d interlace=%d\n", gdImageSX(im.get()),
               gdImageSY(im.get()), gdImageColorsTotal(im.get()), gdImageGetTransparent(im.get()),
               gdImageGetInterlaced(im.get()));
        return 0;
    }
    if (command == "pixel" && argc == 5) {
        Image im = Load(argv[2]);
        int c = gdImageGetPixel(im.get(), atoi(argv[3]), atoi(argv[4]));
        printf("%d %d %d %d\n", c, gdImageRed(im.get(), c), gdImageGreen(im.get(), c),
               gdImageBlue(im.get(), c));
        return 0;
    }
    return Usage();
}
