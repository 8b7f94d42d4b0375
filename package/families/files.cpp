// Creating and destroying images, and reading image files: six readers
// (the writers are writers.cpp's).
#include "functions.h"
#include "announced.h"
#include "images.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Every image handed out is a palette image of at most 256 colours, whose
// transparent entry is none (-1) or lies within the palette table, which
// gdImageColorTransparent indexes with it. gd keeps what a file says there
// when it is out of range: the negative colour of a true-colour GD or GD2
// file, or the transparent shade of a grey PNG file, any 16-bit number.
gdImagePtr AsPalette(gdImagePtr image) {
    if (image && gdImageTrueColor(image) && !gdImageTrueColorToPalette(image, 0, gdMaxColors)) {
        gdImageDestroy(image);
        return nullptr;
    }
    if (image && (image->transparent < -1 || image->transparent >= gdMaxColors))
        image->transparent = -1;
    return image;
}

// The file a reader reads: only a regular file. gd's readers read a device
// or a pipe until it ends, and /dev/zero never does (the XBM reader takes
// its lines of NULs for ever).
File OpenImage(Call& c) {
    File file = c.open(1, "rb");
    struct stat info;
    if (file && (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) file.reset();
    return file;
}

// True when the file holds what its header announces (announced.h).
bool HoldsWhatItAnnounces(FILE* file, announced::Needs needs) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && uint64_t(info.st_size) >= needs(file);
}

// A reader: file in, handle or the empty result out. A missing or damaged
// file, or one that does not hold what its header announces, is no error
// to the program.
int Read(Call& c, gdImagePtr (*read)(FILE*), announced::Needs needs) {
    File file = OpenImage(c);
    bool image = file && HoldsWhatItAnnounces(file.get(), needs);
    return c.created(image ? AsPalette(read(file.get())) : nullptr);
}

}  // namespace

// GdImageCreate(width, height) -> handle or ""
int ImageCreate(Call& c) {
    int width = c.number(1), height = c.number(2);
    if (!c.ok()) return c.reject();
    return c.created(gdImageCreate(width, height));
}

int ImageCreateFromPng(Call& c) { return Read(c, gdImageCreateFromPng, announced::PngNeeds); }
int ImageCreateFromJpeg(Call& c) { return Read(c, gdImageCreateFromJpeg, announced::JpegNeeds); }
int ImageCreateFromGd(Call& c) { return Read(c, gdImageCreateFromGd, announced::GdNeeds); }
int ImageCreateFromGd2(Call& c) { return Read(c, gdImageCreateFromGd2, announced::Gd2Needs); }
int ImageCreateFromXbm(Call& c) { return Read(c, gdImageCreateFromXbm, announced::XbmNeeds); }
int ImageCreateFromWBMP(Call& c) { return Read(c, gdImageCreateFromWBMP, announced::WbmpNeeds); }

// GdImageCreateFromGd2Part(file, x, y, width, height) -> handle or ""
// gd adds the width to x and the height to y in int: a region whose edge
// lies beyond 2^31 - 1 (or a number from 2^31, which ParseUnsigned wraps
// round to a negative one) rejects the call as a minus sign does.
int ImageCreateFromGd2Part(Call& c) {
    File file = OpenImage(c);
    if (!file) return c.created(nullptr);
    int x = c.number(2), y = c.number(3), width = c.number(4), height = c.number(5);
    if (c.ok() && (x < 0 || y < 0 || width < 0 || height < 0 || x > INT32_MAX - width ||
                   y > INT32_MAX - height))
        c.fail(0, "the region reaches beyond 2147483647");
    if (!c.ok()) return c.reject();
    bool image = HoldsWhatItAnnounces(file.get(), announced::Gd2Needs);
    return c.created(image ? AsPalette(gdImageCreateFromGd2Part(file.get(), x, y, width, height))
                           : nullptr);
}

// GdImageDestroy(image) -> ""
int ImageDestroy(Call& c) {
    uint32_t image = c.handle(1);
    if (!c.ok()) return c.reject();
    images::Destroy(image);
    return c.empty();
}
