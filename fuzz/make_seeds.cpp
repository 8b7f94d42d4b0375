// Writes the seed corpus of the reader targets: small valid files of every
// format the package reads, made with gd itself.
//
//   make_seeds DIR   -> DIR/png/*.png, DIR/jpeg/*.jpg, DIR/gd/*.gd,
//                       DIR/gd2/*.gd2, DIR/xbm/*.xbm, DIR/wbmp/*.wbmp
#include <gd.h>
#include <gdfonts.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Root;

gdImagePtr Scene(bool trueColour, int w, int h) {
    gdImagePtr im = trueColour ? gdImageCreateTrueColor(w, h) : gdImageCreate(w, h);
    if (!im) {
        fprintf(stderr, "make_seeds: no image %dx%d\n", w, h);
        exit(1);
    }
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int blue = gdImageColorAllocateAlpha(im, 0, 0, 255, 64);
    gdImageFilledRectangle(im, 0, 0, w - 1, h - 1, white);
    gdImageLine(im, 0, 0, w - 1, h - 1, black);
    gdImageFilledRectangle(im, 1, 1, w / 2, h / 3, red);
    gdImageArc(im, w / 2, h / 2, w / 2, h / 2, 0, 360, blue);
    gdImageString(im, gdFontGetSmall(), 1, 1, (unsigned char*)"K", black);
    if (!trueColour) {
        // gd resets the alpha of the previous transparent entry, -1 here:
        // name the new one first.
        im->transparent = white;
        gdImageColorTransparent(im, white);
    }
    return im;
}

template <typename Write>
void Save(const char* dir, const char* name, Write write) {
    std::string path = Root + "/" + dir;
    mkdir(path.c_str(), 0777);
    path += "/";
    path += name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        perror(path.c_str());
        exit(1);
    }
    write(file);
    if (fclose(file) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    Root = argv[1];
    mkdir(Root.c_str(), 0777);

    gdImagePtr pal = Scene(false, 13, 9);
    gdImagePtr tc = Scene(true, 11, 7);
    gdImagePtr wide = Scene(false, 70, 3);

    Save("png", "palette.png", [&](FILE* f) { gdImagePng(pal, f); });
    Save("png", "truecolour.png", [&](FILE* f) {
        gdImageSaveAlpha(tc, 1);
        gdImagePng(tc, f);
    });
    Save("png", "interlaced.png", [&](FILE* f) {
        gdImageInterlace(wide, 1);
        gdImagePng(wide, f);
        gdImageInterlace(wide, 0);
    });
    Save("jpeg", "truecolour.jpg", [&](FILE* f) { gdImageJpeg(tc, f, 75); });
    Save("jpeg", "progressive.jpg", [&](FILE* f) {
        gdImageInterlace(pal, 1);
        gdImageJpeg(pal, f, 30);
        gdImageInterlace(pal, 0);
    });
    Save("gd", "palette.gd", [&](FILE* f) { gdImageGd(pal, f); });
    Save("gd", "truecolour.gd", [&](FILE* f) { gdImageGd(tc, f); });
    Save("gd2", "raw.gd2", [&](FILE* f) { gdImageGd2(pal, f, 0, GD2_FMT_RAW); });
    Save("gd2", "compressed.gd2", [&](FILE* f) { gdImageGd2(wide, f, 16, GD2_FMT_COMPRESSED); });
    Save("gd2", "truecolour.gd2", [&](FILE* f) { gdImageGd2(tc, f, 0, GD2_FMT_COMPRESSED); });
    Save("gd2", "truecolour_raw.gd2", [&](FILE* f) { gdImageGd2(tc, f, 0, GD2_FMT_RAW); });
    Save("wbmp", "palette.wbmp", [&](FILE* f) { gdImageWBMP(pal, 1, f); });
    Save("wbmp", "wide.wbmp", [&](FILE* f) { gdImageWBMP(wide, 1, f); });
    Save("xbm", "palette.xbm", [&](FILE* f) {
        gdIOCtx* out = gdNewFileCtx(f);
        gdImageXbmCtx(pal, (char*)"seed.xbm", 1, out);
        out->gd_free(out);
    });
    Save("xbm", "wide.xbm", [&](FILE* f) {
        gdIOCtx* out = gdNewFileCtx(f);
        gdImageXbmCtx(wide, (char*)"wide", 1, out);
        out->gd_free(out);
    });

    gdImageDestroy(pal);
    gdImageDestroy(tc);
    gdImageDestroy(wide);
    return 0;
}
