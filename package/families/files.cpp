// Creating and destroying images, and reading image files: six readers
// (the writers are writers.cpp's).
#include "announced.h"
#include "functions.h"
#include "images.h"
#include "lazy.h"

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

// gd's readers, with what korvid checks before each reads (reading.cpp):
// no pixel budget, as the interface has none.
const Guard Png{detect::Format::Png, announced::Png, nullptr, 0};
const Guard Jpeg{detect::Format::Jpeg, announced::JpegPhoto, &lazy::Jpeg, 0};
const Guard Gd{detect::Format::Gd, announced::Gd, nullptr, 0};
const Guard Gd2{detect::Format::Gd2, announced::Gd2, nullptr, 0};
const Guard Xbm{detect::Format::Xbm, announced::Xbm, nullptr, 0};
const Guard Wbmp{detect::Format::Wbmp, announced::Wbmp, nullptr, 0};

// A reader: file in, handle or the empty result out. A missing or damaged
// file, or one that does not hold what its header announces, is no error
// to the program.
template <typename Of>
int Read(Of c, gdImagePtr (*read)(FILE*), const Guard& guard) {
    Source source = c.template read<1>();
    return c.created(AsPalette(Guarded(c, source, guard, read)));
}

}  // namespace

// GdImageCreate(width, height) -> handle or ""
int ImageCreate(Args<fn::GdImageCreate> c) {
    int width = c.read<1>(), height = c.read<2>();
    return c.created(gdImageCreate(width, height));
}

int ImageCreateFromPng(Args<fn::GdImageCreateFromPng> c) { return Read(c, gdImageCreateFromPng, Png); }
int ImageCreateFromJpeg(Args<fn::GdImageCreateFromJpeg> c) { return Read(c, gdImageCreateFromJpeg, Jpeg); }
int ImageCreateFromGd(Args<fn::GdImageCreateFromGd> c) { return Read(c, gdImageCreateFromGd, Gd); }
int ImageCreateFromGd2(Args<fn::GdImageCreateFromGd2> c) { return Read(c, gdImageCreateFromGd2, Gd2); }
int ImageCreateFromXbm(Args<fn::GdImageCreateFromXbm> c) { return Read(c, gdImageCreateFromXbm, Xbm); }
int ImageCreateFromWBMP(Args<fn::GdImageCreateFromWBMP> c) { return Read(c, gdImageCreateFromWBMP, Wbmp); }

// GdImageCreateFromGd2Part(file, x, y, width, height) -> handle or ""
// gd adds the width to x and the height to y in int: a region whose edge
// lies beyond 2^31 - 1 (or a number from 2^31, which ParseUnsigned wraps
// round to a negative one) rejects the call as a minus sign does.
int ImageCreateFromGd2Part(Args<fn::GdImageCreateFromGd2Part> c) {
    Source source = c.read<1>();
    if (!source.file) return c.created(Unopened(c, source));
    int x = c.read<2>(), y = c.read<3>(), width = c.read<4>(), height = c.read<5>();
    if (x < 0 || y < 0 || width < 0 || height < 0 || x > INT32_MAX - width || y > INT32_MAX - height)
        c.badArgument(0, "the region reaches beyond 2147483647");
    return c.created(AsPalette(Guarded(c, source, Gd2, [=](FILE* file) {
        return gdImageCreateFromGd2Part(file, x, y, width, height);
    })));
}

// GdImageDestroy(image) -> ""
int ImageDestroy(Args<fn::GdImageDestroy> c) {
    Live image = c.read<1>();
    images::Destroy(image.handle);
    return c.empty();
}
