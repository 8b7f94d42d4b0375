// The palette: allocate, look up, release, choose the transparent entry,
// and read entries back.
#include "functions.h"

#include <cstdint>
#include <string>

namespace {

// gd's nearest-colour search (closest, resolve, and the colour maps of a
// brush or tile) subtracts components in int and sums their squares in a
// 64-bit long: both overflow beyond 2^30. ParseUnsigned wraps numbers from
// 2^31 round to negative ones.
constexpr int32_t MaxComponent = (1 << 30) - 1;

// A colour component; a larger one rejects the call as a minus sign does.
// A true-colour image packs each component into 8 bits of an int (gd
// shifts it into place): there a component above 255 would spill into the
// next one and, from 2^15, beyond the int.
[[gnu::cold, gnu::noinline]] void BeyondTrueColour(Call& c, int n) {
    c.refuse(n, "is more than 255, the largest component of a true-colour image");
}

inline int Component(Call& c, int n, gdImagePtr im) {
    int component = c.number(n, MaxComponent);
    if (component > gdRedMax && c.ok() && gdImageTrueColor(im)) BeyondTrueColour(c, n);
    return component;
}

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
int ColourLookup(Call& c, int (*lookup)(gdImagePtr, int, int, int)) {
    gdImagePtr im = c.image(1);
    int red = Component(c, 2, im), green = Component(c, 3, im), blue = Component(c, 4, im);
    if (!c.ok()) return c.reject();
    return c.value(lookup(im, red, green, blue));
}

// image, palette index or packed colour -> one component of it
int PaletteEntry(Call& c, int (gdImage::*component)[gdMaxColors]) {
    gdImagePtr im = c.image(1);
    int colour = c.colourOf(2, im);
    if (!c.ok()) return c.reject();
    return c.value(gdImageTrueColor(im) ? Packed(colour, component) : (im->*component)[colour]);
}

// GdImageColorDeallocate(image, index) -> "" (nothing on a true-colour image)
int ImageColorDeallocate(Call& c) {
    gdImagePtr im = c.image(1);
    int index = c.colourOf(2, im);
    if (!c.ok()) return c.reject();
    gdImageColorDeallocate(im, index);
    return c.empty();
}

// GdImageColorTransparent(image, index) -> ""
// A number from 2^31 wraps round to a negative index, and gd takes -1 to
// clear the transparent entry: such an index is rejected as "-1" is.
int ImageColorTransparent(Call& c) {
    gdImagePtr im = c.image(1);
    int index = c.number(2);
    if (c.ok() && index < 0) c.fail(2, "is more than " + std::to_string(INT32_MAX));
    if (!c.ok()) return c.reject();
    // gd resets the alpha of the previous transparent entry, which for none
    // (-1) or one beyond the palette lies outside the alpha table; name the
    // new one first (gd ignores an index from 256).
    if ((im->transparent < 0 || im->transparent >= gdMaxColors) && index < gdMaxColors)
        im->transparent = index;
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
