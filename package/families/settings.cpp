// Drawing settings (brush, tile, style, interlace) and image queries.
#include "functions.h"
#include "images.h"

#include <vector>

// GdImageSetBrush(image, brush) -> ""
int ImageSetBrush(Args<fn::GdImageSetBrush> c) {
    Live image = c.read<1>(), brush = c.read<2>();
    images::SetBrush(image.handle, brush.handle);
    return c.empty();
}

// GdImageSetTile(image, tile) -> ""
int ImageSetTile(Args<fn::GdImageSetTile> c) {
    Live image = c.read<1>(), tile = c.read<2>();
    images::SetTile(image.handle, tile.handle);
    return c.empty();
}

// GdImageSetStyle(image, colour stem) -> ""
int ImageSetStyle(Args<fn::GdImageSetStyle> c) {
    gdImagePtr im = c.read<1>();
    std::vector<int> style = c.read<2>();
    gdImageSetStyle(im, style.data(), int(style.size()));
    return c.empty();
}

// GdImageInterlace(image, value) -> ""
int ImageInterlace(Args<fn::GdImageInterlace> c) {
    gdImagePtr im = c.read<1>();
    int interlace = c.read<2>();
    gdImageInterlace(im, interlace);
    return c.empty();
}

// image -> one of its fields: its width, height, interlace flag, palette
// entries taken so far, or transparent colour (-1: none)
int ImageField(Args<fn::GdImageGetWidth> c, int gdImage::*field) {
    gdImagePtr im = c.read<1>();
    return c.value(im->*field);
}

// GdImageBoundsSafe(image, x, y) -> 1 inside the image, else 0
int ImageBoundsSafe(Args<fn::GdImageBoundsSafe> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    return c.value(gdImageBoundsSafe(im, x, y));
}
