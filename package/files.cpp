// Creating and destroying images, and the image files: six readers, five writers.
#include "functions.h"
#include "images.h"

#include <cstdio>
#include <string>

namespace {

// Every image handed out is a palette image of at most 256 colours.
gdImagePtr AsPalette(gdImagePtr image) {
    if (image && gdImageTrueColor(image) && !gdImageTrueColorToPalette(image, 0, gdMaxColors)) {
        gdImageDestroy(image);
        return nullptr;
    }
    return image;
}

// A reader: file in, handle or the empty result out. A missing or damaged
// file is no error to the program.
int Read(Call& c, gdImagePtr (*read)(FILE*)) {
    File file = c.open(1, "rb");
    return c.created(file ? AsPalette(read(file.get())) : nullptr);
}

// A writer: the arguments converted, the file opened, gd writes, the file
// closed. A file that cannot be written is removed and the call rejected.
template <typename Write>
int WriteFile(Call& c, Write write) {
    if (!c.ok()) return c.reject();
    File file = c.open(2, "wb");
    if (!file) return c.reject();
    write(file.get());
    bool failed = ferror(file.get()) != 0;
    if (fclose(file.release()) != 0 || failed) {
        std::string name = c.text(2);
        remove(name.c_str());
        fprintf(stderr, "%s: could not write %s\n", c.function(), name.c_str());
        return c.reject();
    }
    return c.empty();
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
int ImageCreateFromWBMP(Call& c) { return Read(c, gdImageCreateFromWBMP); }

// GdImageCreateFromGd2Part(file, x, y, width, height) -> handle or ""
int ImageCreateFromGd2Part(Call& c) {
    File file = c.open(1, "rb");
    if (!file) return c.created(nullptr);
    int x = c.number(2), y = c.number(3), width = c.number(4), height = c.number(5);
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
