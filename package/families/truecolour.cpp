// True colour and alpha: true-colour images, packed colours, palette
// entries with alpha, blending, the conversions between the two kinds of
// image, colour matching and colour replacement.
#include "copies.h"
#include "functions.h"
#include "images.h"

#include <algorithm>
#include <string>

namespace {

// A colour component, 0 to 255, and an alpha, 0 (opaque) to 127 (transparent).
int Channel(Call& c, int n) { return c.number(n, gdRedMax); }
int Alpha(Call& c, int n) { return c.number(n, gdAlphaMax); }

// A flag: 0 or 1.
int Flag(Call& c, int n) { return c.number(n, 1); }

// The colours of a palette that a conversion makes: 1 to 256.
int PaletteSize(Call& c, int n) {
    int colours = c.number(n, gdMaxColors);
    if (c.ok() && colours == 0) c.fail(n, "is 0; a palette holds 1 to 256 colours");
    return colours;
}

const Keywords<int> Effects = {
    {"GDEFFECTREPLACE", gdEffectReplace}, {"GDEFFECTALPHABLEND", gdEffectAlphaBlend},
    {"GDEFFECTNORMAL", gdEffectNormal},   {"GDEFFECTOVERLAY", gdEffectOverlay},
    {"GDEFFECTMULTIPLY", gdEffectMultiply},
};

// A blending mode: 0 or 1 (blending off or on), or an effect's keyword.
int Effect(Call& c, int n) {
    const RXSTRING& mode = c.arg(n);
    bool digit = mode.strptr && mode.strlength && unsigned(mode.strptr[0] - '0') <= 9;
    if (!digit) return c.keyword(n, Effects);
    int flag = c.number(n);
    if (c.ok() && flag != 0 && flag != 1)
        c.fail(n, "is not 0, 1 or a keyword GDEFFECTREPLACE, GDEFFECTALPHABLEND, GDEFFECTNORMAL, "
                  "GDEFFECTOVERLAY or GDEFFECTMULTIPLY");
    return flag;
}

// The image of argument n, which must be of the kind named: a conversion
// to the kind an image already is converts nothing.
gdImagePtr ImageOfKind(Call& c, int n, bool trueColour, uint32_t* handle = nullptr) {
    gdImagePtr im = c.image(n, handle);
    if (c.ok() && bool(gdImageTrueColor(im)) != trueColour)
        c.fail(n, trueColour ? "is a palette image, not a true-colour one"
                             : "is a true-colour image, not a palette one");
    return im;
}

// A palette image whose transparent colour is none (-1) or an entry of the
// palette table, as every palette image handed out: gd's conversion keeps
// a true-colour image's negative transparent colour as it was.
void TransparentWithinPalette(gdImagePtr im) {
    if (im->transparent < -1 || im->transparent >= gdMaxColors) im->transparent = -1;
}

}  // namespace

// GdImageCreateTrueColor(width, height) -> handle or ""
int ImageCreateTrueColor(Call& c) {
    int width = c.number(1), height = c.number(2);
    if (!c.ok()) return c.reject();
    return c.created(gdImageCreateTrueColor(width, height));
}

// GdImageTrueColor(image) -> 1 for a true-colour image, 0 for a palette image
int ImageTrueColor(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageTrueColor(im) ? 1 : 0; });
}

// GdTrueColor(red, green, blue) -> packed colour
int TrueColor(Call& c) {
    int red = Channel(c, 1), green = Channel(c, 2), blue = Channel(c, 3);
    if (!c.ok()) return c.reject();
    return c.value(gdTrueColor(red, green, blue));
}

// GdTrueColorAlpha(red, green, blue, alpha) -> packed colour
int TrueColorAlpha(Call& c) {
    int red = Channel(c, 1), green = Channel(c, 2), blue = Channel(c, 3), alpha = Alpha(c, 4);
    if (!c.ok()) return c.reject();
    return c.value(gdTrueColorAlpha(red, green, blue, alpha));
}

// image, red, green, blue, alpha -> palette index or -1; a packed colour
// on a true-colour image
int AlphaLookup(Call& c, int (*lookup)(gdImagePtr, int, int, int, int)) {
    gdImagePtr im = c.image(1);
    int red = Channel(c, 2), green = Channel(c, 3), blue = Channel(c, 4), alpha = Alpha(c, 5);
    if (!c.ok()) return c.reject();
    return c.value(lookup(im, red, green, blue, alpha));
}

// GdImageColorClosestHWB(image, red, green, blue) -> palette index or -1
int ImageColorClosestHWB(Call& c) {
    gdImagePtr im = c.image(1);
    int red = Channel(c, 2), green = Channel(c, 3), blue = Channel(c, 4);
    if (!c.ok()) return c.reject();
    return c.value(gdImageColorClosestHWB(im, red, green, blue));
}

// GdImageAlphaBlending(image, mode) -> ""
int ImageAlphaBlending(Call& c) {
    gdImagePtr im = c.image(1);
    int mode = Effect(c, 2);
    if (!c.ok()) return c.reject();
    gdImageAlphaBlending(im, mode);
    return c.empty();
}

// GdImageSaveAlpha(image, flag) -> ""
int ImageSaveAlpha(Call& c) {
    gdImagePtr im = c.image(1);
    int flag = Flag(c, 2);
    if (!c.ok()) return c.reject();
    gdImageSaveAlpha(im, flag);
    return c.empty();
}

// GdImageTrueColorToPalette(image, dither, colours) -> "", in place
int ImageTrueColorToPalette(Call& c) {
    uint32_t handle = 0;
    gdImagePtr im = ImageOfKind(c, 1, true, &handle);
    int dither = Flag(c, 2), colours = PaletteSize(c, 3);
    if (!c.ok()) return c.reject();
    if (!gdImageTrueColorToPalette(im, dither, colours)) {
        c.refuse(0, "gd could not convert the image to a palette image");
        return c.reject();
    }
    TransparentWithinPalette(im);
    images::Converted(handle);
    return c.empty();
}

// GdImagePaletteToTrueColor(image) -> "", in place
int ImagePaletteToTrueColor(Call& c) {
    uint32_t handle = 0;
    gdImagePtr im = ImageOfKind(c, 1, false, &handle);
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    if (!gdImagePaletteToTrueColor(im)) {
        c.refuse(0, "gd could not convert the image to a true-colour image");
        return c.reject();
    }
    images::Converted(handle);
    return c.empty();
}

// GdImageCreatePaletteFromTrueColor(image, dither, colours) -> new handle
int ImageCreatePaletteFromTrueColor(Call& c) {
    gdImagePtr im = ImageOfKind(c, 1, true);
    int dither = Flag(c, 2), colours = PaletteSize(c, 3);
    if (!c.ok()) return c.reject();
    gdImagePtr palette = gdImageCreatePaletteFromTrueColor(im, dither, colours);
    if (!palette) {
        c.refuse(0, "gd could not make a palette image of the image");
        return c.reject();
    }
    TransparentWithinPalette(palette);
    return c.created(palette);
}

// GdImageColorMatch(true-colour image, palette image) -> "": the palette's
// colours moved to the average of the true-colour pixels drawn in each
int ImageColorMatch(Call& c) {
    gdImagePtr trueColour = ImageOfKind(c, 1, true), palette = ImageOfKind(c, 2, false);
    if (c.ok() && (gdImageSX(trueColour) != gdImageSX(palette) ||
                   gdImageSY(trueColour) != gdImageSY(palette)))
        c.fail(0, "the images differ in size: " + std::to_string(gdImageSX(trueColour)) + " x " +
                      std::to_string(gdImageSY(trueColour)) + " and " +
                      std::to_string(gdImageSX(palette)) + " x " +
                      std::to_string(gdImageSY(palette)));
    if (c.ok() && gdImageColorsTotal(palette) < 1) c.fail(2, "has no colours");
    if (!c.ok()) return c.reject();
    gdImageColorMatch(trueColour, palette);
    return c.empty();
}

// GdImageGetTrueColorPixel(image, x, y) -> packed colour (a palette
// image's transparent entry with alpha 127)
int ImageGetTrueColorPixel(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.coordinate(2), y = c.coordinate(3);
    if (c.ok() && !gdImageTrueColor(im)) c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    return c.value(gdImageGetTrueColorPixel(im, x, y));
}

// GdImageColorReplace(image, from, to) -> the number of pixels replaced
int ImageColorReplace(Call& c) {
    gdImagePtr im = c.image(1);
    int from = c.imageColour(2, im), to = c.imageColour(3, im);
    if (!c.ok()) return c.reject();
    return c.value(gdImageColorReplace(im, from, to));
}

// GdImageColorReplaceThreshold(image, from, to, threshold) -> the number
// of pixels replaced. gd compares distances as a percentage (0 to about
// 108) with the threshold as a float: a threshold beyond -1 to 1000 is
// held there, where it decides the same, so that every one converts.
int ImageColorReplaceThreshold(Call& c) {
    gdImagePtr im = c.image(1);
    int from = c.imageColour(2, im), to = c.imageColour(3, im);
    double threshold = c.real(4);
    if (c.ok() && !gdImageTrueColor(im)) c.withinGdColours(1, im);  // gd squares differences in int
    if (!c.ok()) return c.reject();
    threshold = std::clamp(threshold, -1.0, 1000.0);
    return c.value(gdImageColorReplaceThreshold(im, from, to, float(threshold)));
}
