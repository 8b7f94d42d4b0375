// Scenes and writers of tests/e2e/writers.cases: images that korvid writes
// in every format, written here by gd's own writers, byte for byte.
#include "gdtool.h"

#include <gdfonts.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CloseFile {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;

struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

// Five colours, shapes and text, grey transparent: 40 x 30.
gdImagePtr Palette() {
    gdImagePtr im = gdImageCreate(40, 30);
    gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 220, 30, 40);
    int green = gdImageColorAllocate(im, 20, 160, 60);
    int blue = gdImageColorAllocate(im, 30, 60, 200);
    int grey = gdImageColorAllocate(im, 128, 128, 128);
    gdImageFilledRectangle(im, 2, 2, 20, 14, red);
    gdImageRectangle(im, 5, 5, 35, 25, blue);
    gdImageLine(im, 0, 29, 39, 0, green);
    gdImageArc(im, 25, 15, 20, 12, 0, 360, grey);
    gdImageString(im, gdFontGetSmall(), 3, 16, (unsigned char*)"Ab", blue);
    SetTransparent(im, grey);
    return im;
}

// Two colours, which gd writes as a TIFF of one bit a pixel: 12 x 6.
gdImagePtr Two() {
    gdImagePtr im = gdImageCreate(12, 6);
    gdImageColorAllocate(im, 250, 250, 240);
    int ink = gdImageColorAllocate(im, 10, 20, 90);
    gdImageFilledRectangle(im, 1, 1, 4, 4, ink);
    gdImageLine(im, 6, 0, 11, 5, ink);
    return im;
}

// Pixels on a released entry (2) and on indexes never allocated (7, 9):
// 12 x 8.
gdImagePtr Beyond() {
    gdImagePtr im = gdImageCreate(12, 8);
    gdImageColorAllocate(im, 255, 255, 255);
    int ink = gdImageColorAllocate(im, 200, 0, 0);
    int gone = gdImageColorAllocate(im, 0, 200, 0);
    gdImageFilledRectangle(im, 0, 0, 11, 3, ink);
    gdImageFilledRectangle(im, 0, 4, 5, 7, gone);
    gdImageColorDeallocate(im, gone);
    gdImageSetPixel(im, 8, 5, 9);
    gdImageLine(im, 6, 6, 11, 6, 7);
    return im;
}

// A grey merge of more than 100 per cent: gd allocates entries of
// components beyond 0 to 255, negative ones among them. 8 x 4.
gdImagePtr MergedGrey() {
    gdImagePtr im = gdImageCreate(8, 4);
    gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 235, 9, 188);
    int blue = gdImageColorAllocate(im, 50, 202, 174);
    gdImageFilledRectangle(im, 0, 0, 3, 3, red);
    gdImageFilledRectangle(im, 4, 0, 7, 3, blue);
    gdImageCopyMergeGray(im, im, 0, 0, 4, 0, 4, 4, 1000);
    return im;
}

Scene palette("writers-palette", Palette);
Scene mergedGrey("writers-merged-grey", MergedGrey);
Scene beyond("writers-beyond", Beyond);
Scene two("writers-two", Two);

// The frames of the animation: 24 x 16, a red square moving right on white,
// in the same palette, with an unused key colour as the transparent one for
// gd's optimiser.
gdImagePtr Frame(int x) {
    gdImagePtr im = gdImageCreate(24, 16);
    gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 220, 30, 40);
    gdImageColorAllocate(im, 30, 60, 200);
    int key = gdImageColorAllocate(im, 1, 1, 1);
    gdImageFilledRectangle(im, x, 4, x + 7, 11, red);
    SetTransparent(im, key);
    return im;
}

}  // namespace

bool WriteFormat(gdImagePtr im, const std::string& format, const char* path) {
    File file(fopen(path, "wb"));
    if (!file) return false;
    FILE* f = file.get();
    std::vector<int> n;
    std::string name = format.substr(0, format.find(':'));
    for (size_t colon = format.find(':'); colon != std::string::npos; colon = format.find(':', colon + 1))
        n.push_back(atoi(format.c_str() + colon + 1));
    n.resize(2, -1);
    if (name == "png" && n[0] < 0) gdImagePng(im, f);
    else if (name == "png") gdImagePngEx(im, f, n[0]);
    else if (name == "jpeg") gdImageJpeg(im, f, n[0]);
    else if (name == "gif") gdImageGif(im, f);
    else if (name == "wbmp") gdImageWBMP(im, n[0], f);
    else if (name == "gd") gdImageGd(im, f);
    else if (name == "gd2") gdImageGd2(im, f, n[0], n[1]);
    else if (name == "bmp") gdImageBmp(im, f, n[0] < 0 ? 0 : n[0]);
    else if (name == "webp") {
        // gd writes true colour only: a palette image through gd's own
        // conversion, as korvid writes it.
        gdImagePaletteToTrueColor(im);
        gdImageWebpEx(im, f, n[0]);
    } else if (name == "tiff") {
        // korvid writes a palette image's colour map whole (gd leaves what
        // lies past the colours allocated uninitialised, and writes two
        // colours as one bit a pixel wrongly): all 256 entries of the table.
        if (!gdImageTrueColor(im)) im->colorsTotal = gdMaxColors;
        gdImageTiff(im, f);
    } else if (name == "avif" || name == "heif") {
        // True colour only, as for WebP.
        gdImagePaletteToTrueColor(im);
        if (name == "avif") gdImageAvifEx(im, f, n[0], n[1] < 0 ? 6 : n[1]);
        else gdImageHeif(im, f);
    } else if (name == "tiff-as-gd-writes-it") {
        gdImageTiff(im, f);
    } else if (name == "file") {
        file.reset();
        return gdImageFile(im, path);
    } else {
        return false;
    }
    return true;
}

// "writers-anim": four frames, of which the third changes nothing of the
// second (gd writes nothing for it) and the fourth is placed at 4,2 with a
// colour map of its own.
bool WriteAnimation(const std::string& name, const char* path) {
    if (name != "writers-anim") return false;
    File file(fopen(path, "wb"));
    if (!file) return false;
    Image first(Frame(2)), second(Frame(8)), third(Frame(8));
    Image small(gdImageCreate(8, 6));
    gdImageColorAllocate(small.get(), 30, 60, 200);
    gdImageColorAllocate(small.get(), 250, 250, 0);
    gdImageLine(small.get(), 0, 0, 7, 5, 1);
    gdImageGifAnimBegin(first.get(), file.get(), 1, 0);
    gdImageGifAnimAdd(first.get(), file.get(), 0, 0, 0, 20, gdDisposalNone, nullptr);
    gdImageGifAnimAdd(second.get(), file.get(), 0, 0, 0, 20, gdDisposalNone, first.get());
    gdImageGifAnimAdd(third.get(), file.get(), 0, 0, 0, 20, gdDisposalNone, second.get());
    gdImageGifAnimAdd(small.get(), file.get(), 1, 4, 2, 50, gdDisposalRestoreBackground, nullptr);
    gdImageGifAnimEnd(file.get());
    return true;
}
