// The palette: allocate, look up, release, choose the transparent entry,
// and read entries back.
#include "functions.h"

namespace {

using Lookup = int (*)(gdImagePtr, int, int, int);

// image, red, green, blue -> palette index or -1
int Rgb(Call& c, Lookup lookup) {
    gdImagePtr im = c.image(1);
    int red = c.number(2), green = c.number(3), blue = c.number(4);
    if (!c.ok()) return c.reject();
    return c.value(lookup(im, red, green, blue));
}

// image, palette index -> one component of the entry
int Component(Call& c, int (gdImage::*component)[gdMaxColors]) {
    gdImagePtr im = c.image(1);
    int index = c.paletteIndex(2);
    if (!c.ok()) return c.reject();
    return c.value((im->*component)[index]);
}

}  // namespace

int ImageColorAllocate(Call& c) { return Rgb(c, gdImageColorAllocate); }
int ImageColorClosest(Call& c) { return Rgb(c, gdImageColorClosest); }
int ImageColorExact(Call& c) { return Rgb(c, gdImageColorExact); }
int ImageColorResolve(Call& c) { return Rgb(c, gdImageColorResolve); }

// GdImageColorDeallocate(image, index) -> ""
int ImageColorDeallocate(Call& c) {
    gdImagePtr im = c.image(1);
    int index = c.paletteIndex(2);
    if (!c.ok()) return c.reject();
    gdImageColorDeallocate(im, index);
    return c.empty();
}

// GdImageColorTransparent(image, index) -> ""
int ImageColorTransparent(Call& c) {
    gdImagePtr im = c.image(1);
    int index = c.number(2);
    if (!c.ok()) return c.reject();
    // gd resets the alpha of the previous transparent entry, and with none
    // (-1) that is the field before the alpha table; name the new one first.
    if (im->transparent == -1 && index >= 0 && index < gdMaxColors) im->transparent = index;
    gdImageColorTransparent(im, index);
    return c.empty();
}

// GdImageColorsTotal(image) -> entries taken so far
int ImageColorsTotal(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageColorsTotal(im); });
}

// GdImageGetTransparent(image) -> index, or -1
int ImageGetTransparent(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageGetTransparent(im); });
}

int ImageRed(Call& c) { return Component(c, &gdImage::red); }
int ImageGreen(Call& c) { return Component(c, &gdImage::green); }
int ImageBlue(Call& c) { return Component(c, &gdImage::blue); }
