// The palette: allocate, look up, release, choose the transparent entry,
// and read entries back.
#include "functions.h"

namespace {

// The component of a packed colour that a palette table holds.
int Packed(int colour, int (gdImage::*component)[gdMaxColors]) {
    if (component == &gdImage::red) return gdTrueColorGetRed(colour);
    if (component == &gdImage::green) return gdTrueColorGetGreen(colour);
    if (component == &gdImage::blue) return gdTrueColorGetBlue(colour);
    return gdTrueColorGetAlpha(colour);
}

}  // namespace

// image, red, green, blue -> palette index or -1; a packed colour on a
// true-colour image
int ColourLookup(Args<fn::GdImageColorAllocate> c, int (*lookup)(gdImagePtr, int, int, int)) {
    gdImagePtr im = c.read<1>();
    int red = c.read<2>(im), green = c.read<3>(im), blue = c.read<4>(im);
    return c.value(lookup(im, red, green, blue));
}

// image, palette index or packed colour -> one component of it
int PaletteEntry(Args<fn::GdImageRed> c, int (gdImage::*component)[gdMaxColors]) {
    gdImagePtr im = c.read<1>();
    int colour = c.read<2>(im);
    return c.value(gdImageTrueColor(im) ? Packed(colour, component) : (im->*component)[colour]);
}

// GdImageColorDeallocate(image, index) -> "" (nothing on a true-colour image)
int ImageColorDeallocate(Args<fn::GdImageColorDeallocate> c) {
    gdImagePtr im = c.read<1>();
    int index = c.read<2>(im);
    gdImageColorDeallocate(im, index);
    return c.empty();
}

// GdImageColorTransparent(image, index) -> ""
int ImageColorTransparent(Args<fn::GdImageColorTransparent> c) {
    gdImagePtr im = c.read<1>();
    int index = c.read<2>();
    // gd resets the alpha of the previous transparent entry, which for none
    // (-1) or one beyond the palette lies outside the alpha table; name the
    // new one first (gd ignores an index from 256).
    if ((im->transparent < 0 || im->transparent >= gdMaxColors) && index < gdMaxColors)
        im->transparent = index;
    gdImageColorTransparent(im, index);
    return c.empty();
}
