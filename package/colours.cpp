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
int Component(Call& c, int n) { return c.number(n, MaxComponent); }

}  // namespace

// image, red, green, blue -> palette index or -1
int ColourLookup(Call& c, int (*lookup)(gdImagePtr, int, int, int)) {
    gdImagePtr im = c.image(1);
    int red = Component(c, 2), green = Component(c, 3), blue = Component(c, 4);
    if (!c.ok()) return c.reject();
    return c.value(lookup(im, red, green, blue));
}

// image, palette index -> one component of the entry
int PaletteEntry(Call& c, int (gdImage::*component)[gdMaxColors]) {
    gdImagePtr im = c.image(1);
    int index = c.paletteIndex(2);
    if (!c.ok()) return c.reject();
    return c.value((im->*component)[index]);
}

// GdImageColorDeallocate(image, index) -> ""
int ImageColorDeallocate(Call& c) {
    gdImagePtr im = c.image(1);
    int index = c.paletteIndex(2);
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
