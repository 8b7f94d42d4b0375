// Creating and destroying images, and the image files: six readers, five writers.
#include "functions.h"
#include "images.h"

#include <cstdint>
#include <cstdio>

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

// A reader: file in, handle or the empty result out. A missing or damaged
// file is no error to the program.
int Read(Call& c, gdImagePtr (*read)(FILE*)) {
    File file = c.open(1, "rb");
    return c.created(file ? AsPalette(read(file.get())) : nullptr);
}

// A writer: the arguments converted, the file opened, gd writes, the file
// closed. A file that cannot be opened, or whose writing fails (a full
// disk), rejects the call: the program must not take a lost image for a
// written one. What was written stays; the name may not be ours to remove.
template <typename Write>
int WriteFile(Call& c, Write write) {
    if (!c.ok()) return c.reject();
    File file = c.open(2, "wb");
    if (!file) return c.reject();
    write(file.get());
    bool failed = ferror(file.get()) != 0;
    if (fclose(file.release()) != 0 || failed) {
        fprintf(stderr, "%s: could not write %s\n", c.function(), c.text(2).c_str());
        return c.reject();
    }
    return c.empty();
}

// A multi-byte WBMP number as gd reads it; false at the end of the file.
bool WbmpNumber(FILE* file, uint32_t* value) {
    *value = 0;
    for (int byte = 0x80; byte & 0x80;) {
        if ((byte = getc(file)) == EOF) return false;
        *value = (*value << 7) | uint32_t(byte & 0x7f);
    }
    return true;
}

// gd's WBMP reader allocates the whole bitmap that the header announces
// and fills it, reading the end of the file as white: eight bytes can ask
// for gigabytes and seconds. A file that does not hold the rows its header
// announces is no image; the file is handed on from its start.
bool WbmpHoldsItsRows(FILE* file) {
    uint32_t fixed = 0, width = 0, height = 0;
    bool header = getc(file) == 0 && WbmpNumber(file, &fixed) && WbmpNumber(file, &width) &&
                  WbmpNumber(file, &height);
    long start = ftell(file);
    long end = header && start >= 0 && fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    rewind(file);
    uint64_t rows = uint64_t(height) * ((uint64_t(width) + 7) / 8);
    return end >= start && uint64_t(end - start) >= rows;
}

gdImagePtr ReadWbmp(FILE* file) {
    return WbmpHoldsItsRows(file) ? gdImageCreateFromWBMP(file) : nullptr;
}

}  // namespace

// GdImageCreate(width, height) -> handle or ""
int ImageCreate(Call& c) {
    int width = c.number(1), height = c.number(2);
    if (!c.ok()) return c.reject();
    return c.created(gdImageCreate(width, height));
}

int ImageCreateFromPng(Call& c) { return Read(c, gdImageCreateFromPng); }
int ImageCreateFromJpeg(Call& c) { return Read(c, gdImageCreateFromJpeg); }
int ImageCreateFromGd(Call& c) { return Read(c, gdImageCreateFromGd); }
int ImageCreateFromGd2(Call& c) { return Read(c, gdImageCreateFromGd2); }
int ImageCreateFromXbm(Call& c) { return Read(c, gdImageCreateFromXbm); }
int ImageCreateFromWBMP(Call& c) { return Read(c, ReadWbmp); }

// GdImageCreateFromGd2Part(file, x, y, width, height) -> handle or ""
// gd adds the width to x and the height to y in int: a region whose edge
// lies beyond 2^31 - 1 (or a number from 2^31, which ParseUnsigned wraps
// round to a negative one) rejects the call as a minus sign does.
int ImageCreateFromGd2Part(Call& c) {
    File file = c.open(1, "rb");
    if (!file) return c.created(nullptr);
    int x = c.number(2), y = c.number(3), width = c.number(4), height = c.number(5);
    if (c.ok() && (x < 0 || y < 0 || width < 0 || height < 0 || x > INT32_MAX - width ||
                   y > INT32_MAX - height))
        c.fail();
    if (!c.ok()) return c.reject();
    return c.created(AsPalette(gdImageCreateFromGd2Part(file.get(), x, y, width, height)));
}

// GdImageDestroy(image) -> ""
int ImageDestroy(Call& c) {
    uint32_t image = c.handle(1);
    if (!c.ok()) return c.reject();
    images::Destroy(image);
    return c.empty();
}

// GdImagePng(image, file) -> ""
int ImagePng(Call& c) {
    gdImagePtr im = c.image(1);
    return WriteFile(c, [&](FILE* file) { gdImagePng(im, file); });
}

// GdImageJpeg(image, file, quality) -> ""
int ImageJpeg(Call& c) {
    gdImagePtr im = c.image(1);
    int quality = c.signedNumber(3);
    return WriteFile(c, [&](FILE* file) {
        fprintf(stderr, "qual %d\n", quality);
        gdImageJpeg(im, file, quality);
    });
}

// GdImageGd(image, file) -> ""
int ImageGd(Call& c) {
    gdImagePtr im = c.image(1);
    return WriteFile(c, [&](FILE* file) { gdImageGd(im, file); });
}

// GdImageGd2(image, file, chunk size, format) -> ""
int ImageGd2(Call& c) {
    gdImagePtr im = c.image(1);
    int chunkSize = c.number(3), format = c.gd2Format(4);
    return WriteFile(c, [&](FILE* file) { gdImageGd2(im, file, chunkSize, format); });
}

// GdImageWBMP(image, file, foreground) -> ""
int ImageWBMP(Call& c) {
    gdImagePtr im = c.image(1);
    int foreground = c.number(3);
    return WriteFile(c, [&](FILE* file) { gdImageWBMP(im, foreground, file); });
}
