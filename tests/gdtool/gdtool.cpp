// gdtool COMMAND ...
//   scene NAME FILE.png      draw a registered scene with gd and write it
//                            (FILE.gd: as a GD file, which keeps a true-colour
//                            image and its alpha exactly; .gd2 compressed in
//                            chunks of gd's default size; .jpg at gd's default
//                            quality; .wbmp with the colour of pixel 0, 0 as
//                            foreground)
//   scenes                   list the registered scenes
//   compare A B              print gdImageCompare's flags for two image files
//   same A B                 compare two image files as they are, true colour
//                            kept: kind, size, transparent colour and every
//                            pixel's packed colour, alpha included; print
//                            "same" or the first difference
//   info FILE                print width, height, colours, transparent, interlace
//   pixel FILE X Y           print the palette index and its red, green, blue
//   samepixels A B           print "same" when every pixel of two image files has
//                            the same red, green, blue and alpha, else the first
//                            that differs (files read as gd gives them)
//   write SCENE FORMAT FILE  draw a scene and write it as FORMAT (gdtool.h)
//   convert IN FORMAT OUT    read an image file as gd gives it, write it as FORMAT
//   anim NAME FILE           write a registered animation as a GIF file
//   fill-stack LEVELS        print the stack that gd's fill to a border takes a level
//   tpixel FILE X Y          print a pixel as the file holds it: "truecolour"
//                            or "palette", then alpha, red, green, blue
//   version                  print gd's version
//   agree [--part X Y W H] FILE...
//                            for each FILE, compare what gd reads from it (the
//                            region with --part) with what korvid read: the GD
//                            file FILE.korvid (FILE.part.korvid), with its
//                            transparent entry and interlace flag in
//                            FILE.korvid.txt; none means korvid read no image.
//                            Print each file that gd reads and korvid does not,
//                            with its size; any other difference goes to
//                            standard error, and exit 1.
// and the commands that other files register (Command, gdtool.h).
#include "gdtool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, SceneFunction>& Scenes() {
    static std::map<std::string, SceneFunction> scenes;
    return scenes;
}

struct Registered {
    const char* usage;
    CommandFunction run;
};

std::map<std::string, Registered>& Commands() {
    static std::map<std::string, Registered> commands;
    return commands;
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

Image Load(const char* path, bool asRead = false) {
    Image im(asRead ? ReadAsItIs(path) : ReadImage(path));
    if (!im) {
        fprintf(stderr, "gdtool: cannot read %s\n", path);
        exit(2);
    }
    return im;
}

// A pixel's colour with its alpha, whatever the kind of image.
int Rgba(gdImagePtr im, int colour) {
    if (gdImageTrueColor(im)) return colour;
    return gdTrueColorAlpha(im->red[colour], im->green[colour], im->blue[colour], im->alpha[colour]);
}

int Same(const char* first, const char* second) {
    Image a = Load(first, true), b = Load(second, true);
    if (gdImageSX(a.get()) != gdImageSX(b.get()) || gdImageSY(a.get()) != gdImageSY(b.get())) {
        printf("sizes differ: %dx%d %dx%d\n", gdImageSX(a.get()), gdImageSY(a.get()),
               gdImageSX(b.get()), gdImageSY(b.get()));
        return 0;
    }
    if (gdImageTrueColor(a.get()) != gdImageTrueColor(b.get())) {
        printf("kinds differ: %s %s\n", gdImageTrueColor(a.get()) ? "true colour" : "palette",
               gdImageTrueColor(b.get()) ? "true colour" : "palette");
        return 0;
    }
    int ta = gdImageGetTransparent(a.get()), tb = gdImageGetTransparent(b.get());
    if ((ta < 0) != (tb < 0) || (ta >= 0 && Rgba(a.get(), ta) != Rgba(b.get(), tb))) {
        printf("transparent colours differ: %d %d\n", ta, tb);
        return 0;
    }
    for (int y = 0; y < gdImageSY(a.get()); ++y)
        for (int x = 0; x < gdImageSX(a.get()); ++x) {
            int pa = Rgba(a.get(), gdImageGetPixel(a.get(), x, y));
            int pb = Rgba(b.get(), gdImageGetPixel(b.get(), x, y));
            if (pa != pb) {
                printf("pixels differ at %d,%d: %08x %08x\n", x, y, unsigned(pa), unsigned(pb));
                return 0;
            }
        }
    printf("same\n");
    return 0;
}

int Usage() {
    fputs("usage: gdtool scene NAME FILE | scenes | compare A B | same A B | info FILE |\n"
          "              pixel FILE X Y | tpixel FILE X Y | agree [--part X Y W H] FILE... |\n"
          "       samepixels A B | write SCENE FORMAT FILE | convert IN FORMAT OUT |\n"
          "       anim NAME FILE | fill-stack LEVELS | version\n",
          stderr);
    for (const auto& command : Commands()) fprintf(stderr, "       gdtool %s\n", command.second.usage);
    return 2;
}

// What korvid read from a file, or null for none: its GD file, with the
// transparent entry and interlace flag that the GD format does not keep
// beyond the palette (gd's reader clears an index past colorsTotal).
Image KorvidRead(const std::string& name) {
    File file(fopen(name.c_str(), "rb"));
    if (!file) return nullptr;
    Image im(gdImageCreateFromGd(file.get()));
    File queries(fopen((name + ".txt").c_str(), "r"));
    int transparent = 0, interlace = 0;
    if (!im || !queries || fscanf(queries.get(), "%d %d", &transparent, &interlace) != 2) {
        fprintf(stderr, "gdtool: %s is no image that korvid read\n", name.c_str());
        exit(2);
    }
    im->transparent = transparent;
    im->interlace = interlace;
    return im;
}

// korvid's readers hand out the image gd reads (a palette image, as
// ReadImage makes it), whose transparent entry is none or an index of the
// palette table.
int Agree(int argc, char** argv) {
    bool part = argc >= 7 && strcmp(argv[2], "--part") == 0;
    int region[4] = {};
    if (part)
        for (int i = 0; i < 4; ++i) region[i] = atoi(argv[3 + i]);
    // gd's GD2 reader prints its errors on standard output: only this
    // command's own lines go there.
    FILE* report = fdopen(dup(fileno(stdout)), "w");
    if (!report || !freopen("/dev/null", "w", stdout)) return 2;
    int differ = 0;
    for (int i = part ? 7 : 2; i < argc; ++i) {
        std::string path = argv[i];
        Image gd;
        if (part) {
            File file(fopen(path.c_str(), "rb"));
            if (file)
                gd.reset(gdImageCreateFromGd2Part(file.get(), region[0], region[1], region[2],
                                                  region[3]));
            if (gd && gdImageTrueColor(gd.get()) &&
                !gdImageTrueColorToPalette(gd.get(), 0, gdMaxColors))
                gd.reset();
        } else {
            gd.reset(ReadImage(path));
        }
        Image korvid = KorvidRead(path + (part ? ".part.korvid" : ".korvid"));
        const char* what = nullptr;
        int flags = 0;
        if (!gd && korvid) {
            what = "korvid reads an image, gd none";
        } else if (gd && !korvid) {
            struct stat info;
            long size = stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
            fprintf(report, "%s (%ld bytes): gd reads %dx%d, korvid no image\n", path.c_str(),
                    size, gdImageSX(gd.get()), gdImageSY(gd.get()));
        } else if (gd) {
            if (gd->transparent < -1 || gd->transparent >= gdMaxColors) gd->transparent = -1;
            flags = gdImageCompare(gd.get(), korvid.get());
            if (flags) what = "korvid's image differs from gd's";
        }
        if (what) {
            fprintf(stderr, "%s: %s (%d)\n", path.c_str(), what, flags);
            ++differ;
        }
    }
    fclose(report);
    return differ ? 1 : 0;
}


}  // namespace

Scene::Scene(const char* name, SceneFunction draw) { Scenes()[name] = draw; }

Command::Command(const char* name, const char* usage, CommandFunction run) {
    Commands()[name] = {usage, run};
}

gdImagePtr ReadAsItIs(const std::string& path) {
    File file(fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    gdImagePtr im = nullptr;
    if (EndsWith(path, ".png")) im = gdImageCreateFromPng(file.get());
    else if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) im = gdImageCreateFromJpeg(file.get());
    else if (EndsWith(path, ".gd2")) im = gdImageCreateFromGd2(file.get());
    else if (EndsWith(path, ".gd")) im = gdImageCreateFromGd(file.get());
    else if (EndsWith(path, ".xbm")) im = gdImageCreateFromXbm(file.get());
    else if (EndsWith(path, ".wbmp")) im = gdImageCreateFromWBMP(file.get());
    else if (EndsWith(path, ".gif")) im = gdImageCreateFromGif(file.get());
    else if (EndsWith(path, ".bmp")) im = gdImageCreateFromBmp(file.get());
    else if (EndsWith(path, ".webp")) im = gdImageCreateFromWebp(file.get());
    else if (EndsWith(path, ".tif") || EndsWith(path, ".tiff")) im = gdImageCreateFromTiff(file.get());
    else if (EndsWith(path, ".avif")) im = gdImageCreateFromAvif(file.get());
    else if (EndsWith(path, ".heic")) im = gdImageCreateFromHeif(file.get());
    return im;
}

gdImagePtr ReadImage(const std::string& path) {
    gdImagePtr im = ReadAsItIs(path);
    if (im && gdImageTrueColor(im) && !gdImageTrueColorToPalette(im, 0, gdMaxColors)) {
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    auto registered = Commands().find(command);
    if (registered != Commands().end()) return registered->second.run(argc - 2, argv + 2);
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
        if (EndsWith(argv[3], ".gd")) gdImageGd(im.get(), out.get());
        else if (EndsWith(argv[3], ".gd2")) gdImageGd2(im.get(), out.get(), 0, GD2_FMT_COMPRESSED);
        else if (EndsWith(argv[3], ".jpg")) gdImageJpeg(im.get(), out.get(), -1);
        else if (EndsWith(argv[3], ".wbmp"))
            gdImageWBMP(im.get(), gdImageGetPixel(im.get(), 0, 0), out.get());
        else gdImagePng(im.get(), out.get());
        return 0;
    }
    if (command == "tpixel" && argc == 5) {
        Image im = Load(argv[2], true);
        int c = gdImageGetTrueColorPixel(im.get(), atoi(argv[3]), atoi(argv[4]));
        printf("%s %d %d %d %d\n", gdImageTrueColor(im.get()) ? "truecolour" : "palette",
               gdTrueColorGetAlpha(c), gdTrueColorGetRed(c), gdTrueColorGetGreen(c),
               gdTrueColorGetBlue(c));
        return 0;
    }
    if (command == "write" && argc == 5) {
        auto found = Scenes().find(argv[2]);
        if (found == Scenes().end()) {
            fprintf(stderr, "gdtool: no scene %s\n", argv[2]);
            return 2;
        }
        Image im(found->second());
        return im && WriteFormat(im.get(), argv[3], argv[4]) ? 0 : 2;
    }
    if (command == "convert" && argc == 5) {
        Image im(ReadAsItIs(argv[2]));
        return im && WriteFormat(im.get(), argv[3], argv[4]) ? 0 : 2;
    }
    if (command == "anim" && argc == 4) return WriteAnimation(argv[2], argv[3]) ? 0 : 2;
    if (command == "samepixels" && argc == 4) {
        Image a(ReadAsItIs(argv[2])), b(ReadAsItIs(argv[3]));
        if (!a || !b) {
            fprintf(stderr, "gdtool: cannot read %s\n", a ? argv[3] : argv[2]);
            return 2;
        }
        if (gdImageSX(a.get()) != gdImageSX(b.get()) || gdImageSY(a.get()) != gdImageSY(b.get())) {
            printf("sizes differ\n");
            return 0;
        }
        auto rgba = [](gdImagePtr im, int x, int y) {
            int c = gdImageGetPixel(im, x, y);
            return std::to_string(gdImageRed(im, c)) + " " + std::to_string(gdImageGreen(im, c)) +
                   " " + std::to_string(gdImageBlue(im, c)) + " " +
                   std::to_string(gdImageAlpha(im, c));
        };
        for (int y = 0; y < gdImageSY(a.get()); ++y)
            for (int x = 0; x < gdImageSX(a.get()); ++x)
                if (rgba(a.get(), x, y) != rgba(b.get(), x, y)) {
                    printf("differ at %d,%d: %s against %s\n", x, y, rgba(a.get(), x, y).c_str(),
                           rgba(b.get(), x, y).c_str());
                    return 0;
                }
        printf("same\n");
        return 0;
    }
    if (command == "compare" && argc == 4) {
        Image a = Load(argv[2]), b = Load(argv[3]);
        printf("%d\n", gdImageCompare(a.get(), b.get()));
        return 0;
    }
    if (command == "fill-stack" && argc == 3) return MeasureFillStack(atoi(argv[2]));
    if (command == "info" && argc == 3) {
        Image im = Load(argv[2]);
        printf("%dx%d colours=%d transparent=%d interlace=%d\n", gdImageSX(im.get()),
               gdImageSY(im.get()), gdImageColorsTotal(im.get()), gdImageGetTransparent(im.get()),
               gdImageGetInterlaced(im.get()));
        return 0;
    }
    if (command == "agree") return Agree(argc, argv);
    if (command == "same" && argc == 4) return Same(argv[2], argv[3]);
    if (command == "pixel" && argc == 5) {
        Image im = Load(argv[2]);
        int c = gdImageGetPixel(im.get(), atoi(argv[3]), atoi(argv[4]));
        printf("%d %d %d %d\n", c, gdImageRed(im.get(), c), gdImageGreen(im.get(), c),
               gdImageBlue(im.get(), c));
        return 0;
    }
    return Usage();
}
