// Creating and destroying images, and reading image files: six readers
// (the writers are writers.cpp's).
#include "announced.h"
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

// True when the file holds what its header announces (announced.h).
bool HoldsWhatItAnnounces(const Source& source, announced::Needs needs) {
    return source.file && source.size >= needs(source.file.get());
}

// A reader: file in, handle or the empty result out. A missing or damaged
// file, or one that does not hold what its header announces, is no error
// to the program.
template <typename Of>
int Read(Of c, gdImagePtr (*read)(FILE*), announced::Needs needs) {
    Source source = c.template read<1>();
    bool image = HoldsWhatItAnnounces(source, needs);
    return c.created(image ? AsPalette(read(source.file.get())) : nullptr);
}

}  // namespace

// GdImageCreate(width, height) -> handle or ""
int ImageCreate(Args<fn::GdImageCreate> c) {
    int width = c.read<1>(), height = c.read<2>();
    return c.created(gdImageCreate(width, height));
}

int ImageCreateFromPng(Args<fn::GdImageCreateFromPng> c) {
    return Read(c, gdImageCreateFromPng, announced::PngNeeds);
}
int ImageCreateFromJpeg(Args<fn::GdImageCreateFromJpeg> c) {
    return Read(c, gdImageCreateFromJpeg, announced::JpegNeeds);
}
int ImageCreateFromGd(Args<fn::GdImageCreateFromGd> c) {
    return Read(c, gdImageCreateFromGd, announced::GdNeeds);
}
int ImageCreateFromGd2(Args<fn::GdImageCreateFromGd2> c) {
    return Read(c, gdImageCreateFromGd2, announced::Gd2Needs);
}
int ImageCreateFromXbm(Args<fn::GdImageCreateFromXbm> c) {
    return Read(c, gdImageCreateFromXbm, announced::XbmNeeds);
}
int ImageCreateFromWBMP(Args<fn::GdImageCreateFromWBMP> c) {
    return Read(c, gdImageCreateFromWBMP, announced::WbmpNeeds);
}

// GdImageCreateFromGd2Part(file, x, y, width, height) -> handle or ""
// gd adds the width to x and the height to y in int: a region whose edge
// lies beyond 2^31 - 1 (or a number from 2^31, which ParseUnsigned wraps
// round to a negative one) rejects the call as a minus sign does.
int ImageCreateFromGd2Part(Args<fn::GdImageCreateFromGd2Part> c) {
    Source source = c.read<1>();
    if (!source.file) return c.created(nullptr);
    int x = c.read<2>(), y = c.read<3>(), width = c.read<4>(), height = c.read<5>();
    if (x < 0 || y < 0 || width < 0 || height < 0 || x > INT32_MAX - width || y > INT32_MAX - height)
        c.badArgument(0, "the region reaches beyond 2147483647");
    bool image = HoldsWhatItAnnounces(source, announced::Gd2Needs);
    return c.created(image ? AsPalette(gdImageCreateFromGd2Part(source.file.get(), x, y, width, height))
                           : nullptr);
}

// GdImageDestroy(image) -> ""
int ImageDestroy(Args<fn::GdImageDestroy> c) {
    Live image = c.read<1>();
    images::Destroy(image.handle);
    return c.empty();
}
