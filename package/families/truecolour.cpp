// True colour and alpha: true-colour images, packed colours, palette
// entries with alpha, blending, the conversions between the two kinds of
// image, colour matching and colour replacement.
#include "copies.h"
#include "functions.h"
#include "images.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// A palette image whose transparent colour is none (-1) or an entry of the
// palette table, as every palette image handed out: gd's conversion keeps
// a true-colour image's negative transparent colour as it was.
void TransparentWithinPalette(gdImagePtr im) {
    if (im->transparent < -1 || im->transparent >= gdMaxColors) im->transparent = -1;
}

// gd's NeuQuant palette image of a true-colour image, mended (see
// NeuQuantCopy); sample: 1 (slowest, best) to 10, 0 for gd's 3.
Image NeuQuantised(Reply& c, gdImagePtr im, int colours, int sample) {
    Image palette(NeuQuantCopy(im, colours, sample));
    if (!palette) c.refuse(0, "gd could not make a palette image of the image");
    return palette;
}

}  // namespace

// GdImageCreateTrueColor(width, height) -> handle or ""
// A size that is not positive (a number from 2^31 wraps round to a
// negative one) gd refuses itself.
int ImageCreateTrueColor(Args<fn::GdImageCreateTrueColor> c) {
    int width = c.read<1>(), height = c.read<2>();
    if (width > 0 && height > 0) c.withinBudget(uint64_t(width), uint64_t(height));
    return c.created(gdImageCreateTrueColor(width, height));
}

// GdImageTrueColor(image) -> 1 for a true-colour image, 0 for a palette image
int ImageTrueColor(Args<fn::GdImageTrueColor> c) {
    gdImagePtr im = c.read<1>();
    return c.value(gdImageTrueColor(im) ? 1 : 0);
}

// GdTrueColor(red, green, blue) -> packed colour
int TrueColor(Args<fn::GdTrueColor> c) {
    int red = c.read<1>(), green = c.read<2>(), blue = c.read<3>();
    return c.value(gdTrueColor(red, green, blue));
}

// GdTrueColorAlpha(red, green, blue, alpha) -> packed colour
int TrueColorAlpha(Args<fn::GdTrueColorAlpha> c) {
    int red = c.read<1>(), green = c.read<2>(), blue = c.read<3>(), alpha = c.read<4>();
    return c.value(gdTrueColorAlpha(red, green, blue, alpha));
}

// image, red, green, blue, alpha -> palette index or -1; a packed colour
// on a true-colour image
int AlphaLookup(Args<fn::GdImageColorAllocateAlpha> c, int (*lookup)(gdImagePtr, int, int, int, int)) {
    gdImagePtr im = c.read<1>();
    int red = c.read<2>(), green = c.read<3>(), blue = c.read<4>(), alpha = c.read<5>();
    return c.value(lookup(im, red, green, blue, alpha));
}

// GdImageColorClosestHWB(image, red, green, blue) -> palette index or -1
int ImageColorClosestHWB(Args<fn::GdImageColorClosestHWB> c) {
    gdImagePtr im = c.read<1>();
    int red = c.read<2>(), green = c.read<3>(), blue = c.read<4>();
    return c.value(gdImageColorClosestHWB(im, red, green, blue));
}

// GdImageAlphaBlending(image, mode) -> ""
int ImageAlphaBlending(Args<fn::GdImageAlphaBlending> c) {
    gdImagePtr im = c.read<1>();
    int mode = c.read<2>();
    gdImageAlphaBlending(im, mode);
    return c.empty();
}

// GdImageSaveAlpha(image, flag) -> ""
int ImageSaveAlpha(Args<fn::GdImageSaveAlpha> c) {
    gdImagePtr im = c.read<1>();
    int flag = c.read<2>();
    gdImageSaveAlpha(im, flag);
    return c.empty();
}

// GdImageTrueColorToPalette(image, dither, colours) -> "", in place, by
// the image's quantization method. gd's own conversion by NeuQuant goes
// through a copy into the image; the image here takes NeuQuant's
// palette as it is, the same as GdImageCreatePaletteFromTrueColor's.
int ImageTrueColorToPalette(Args<fn::GdImageTrueColorToPalette> c) {
    Live im = c.read<1>();
    int dither = c.read<2>(), colours = c.read<3>();
    if (im->paletteQuantizationMethod == GD_QUANT_NEUQUANT) {
        Image palette = NeuQuantised(c, im, colours, ConversionSample(im));
        if (!TakePalette(im, palette.get())) c.refuse(0, "gd had no memory for the palette image");
    } else if (!gdImageTrueColorToPalette(im, dither, colours)) {
        c.refuse(0, "gd could not convert the image to a palette image");
    }
    TransparentWithinPalette(im);
    images::Converted(im.handle);
    return c.empty();
}

// GdImagePaletteToTrueColor(image) -> "", in place
int ImagePaletteToTrueColor(Args<fn::GdImagePaletteToTrueColor> c) {
    Live im = c.read<1>();
    c.withinGdColours(1, im);
    if (!gdImagePaletteToTrueColor(im)) c.refuse(0, "gd could not convert the image to a true-colour image");
    images::Converted(im.handle);
    return c.empty();
}

// GdImageCreatePaletteFromTrueColor(image, dither, colours) -> new handle,
// by the image's quantization method. gd's own by NeuQuant frees the
// image's pixels and destroys its result.
int ImageCreatePaletteFromTrueColor(Args<fn::GdImageCreatePaletteFromTrueColor> c) {
    gdImagePtr im = c.read<1>();
    int dither = c.read<2>(), colours = c.read<3>();
    if (im->paletteQuantizationMethod == GD_QUANT_NEUQUANT)
        return c.created(NeuQuantised(c, im, colours, ConversionSample(im)).release());
    gdImagePtr palette = gdImageCreatePaletteFromTrueColor(im, dither, colours);
    if (!palette) c.refuse(0, "gd could not make a palette image of the image");
    TransparentWithinPalette(palette);
    return c.created(palette);
}

// GdImageTrueColorToPaletteSetMethod(image, method [, speed]) -> ""
// gd refuses only libimagequant's method, which the keywords leave out.
int ImageTrueColorToPaletteSetMethod(Args<fn::GdImageTrueColorToPaletteSetMethod> c) {
    gdImagePtr im = c.read<1>();
    int method = c.read<2>(), speed = c.optional<3>(0);
    gdImageTrueColorToPaletteSetMethod(im, method, speed);
    return c.empty();
}

// GdImageNeuQuant(image, colours [, sample]) -> new handle: a palette
// image of exactly that many entries
int ImageNeuQuant(Args<fn::GdImageNeuQuant> c) {
    gdImagePtr im = c.read<1>();
    int colours = c.read<2>(), sample = c.optional<3>(0);
    return c.created(NeuQuantised(c, im, colours, sample).release());
}

// GdImageColorMatch(true-colour image, palette image) -> "": the palette's
// colours moved to the average of the true-colour pixels drawn in each
int ImageColorMatch(Args<fn::GdImageColorMatch> c) {
    gdImagePtr trueColour = c.read<1>(), palette = c.read<2>();
    if (gdImageSX(trueColour) != gdImageSX(palette) || gdImageSY(trueColour) != gdImageSY(palette))
        c.badArgument(0, "the images differ in size: " + std::to_string(gdImageSX(trueColour)) + " x " +
                             std::to_string(gdImageSY(trueColour)) + " and " +
                             std::to_string(gdImageSX(palette)) + " x " +
                             std::to_string(gdImageSY(palette)));
    if (gdImageColorsTotal(palette) < 1) c.badArgument(2, "has no colours");
    gdImageColorMatch(trueColour, palette);
    return c.empty();
}

// GdImageGetTrueColorPixel(image, x, y) -> packed colour (a palette
// image's transparent entry with alpha 127)
int ImageGetTrueColorPixel(Args<fn::GdImageGetTrueColorPixel> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    if (!gdImageTrueColor(im)) c.withinGdColours(1, im);
    return c.value(gdImageGetTrueColorPixel(im, x, y));
}

// GdImageColorReplace(image, from, to) -> the number of pixels replaced
int ImageColorReplace(Args<fn::GdImageColorReplace> c) {
    gdImagePtr im = c.read<1>();
    int from = c.read<2>(im), to = c.read<3>(im);
    return c.value(gdImageColorReplace(im, from, to));
}

// GdImageColorReplaceThreshold(image, from, to, threshold) -> the number
// of pixels replaced. gd compares distances as a percentage (0 to about
// 108) with the threshold as a float: a threshold beyond -1 to 1000 is
// held there, where it decides the same, so that every one converts.
int ImageColorReplaceThreshold(Args<fn::GdImageColorReplaceThreshold> c) {
    gdImagePtr im = c.read<1>();
    int from = c.read<2>(im), to = c.read<3>(im);
    double threshold = c.read<4>();
    if (!gdImageTrueColor(im)) c.withinGdColours(1, im);  // gd squares differences in int
    threshold = std::clamp(threshold, -1.0, 1000.0);
    return c.value(gdImageColorReplaceThreshold(im, from, to, float(threshold)));
}

// GdImageColorReplaceArray(image, fromstem, tostem) -> the number of
// pixels replaced: each pixel of a from colour takes the to colour of its
// pair (no pixel is replaced twice). gd sorts the pairs by their from
// colour and looks each pixel up among them: of pairs with the same from
// colour it takes any one. Here the first of them counts. A pair whose
// colours are the same is left out: gd counts its pixels among other
// pairs but not alone.
int ImageColorReplaceArray(Args<fn::GdImageColorReplaceArray> c) {
    gdImagePtr im = c.read<1>();
    Replacements pairs = c.read<2>(im);
    std::vector<int> from, to;
    std::unordered_set<int> seen;
    for (size_t i = 0; i < pairs.from.size(); ++i) {
        if (!seen.insert(pairs.from[i]).second || pairs.from[i] == pairs.to[i]) continue;
        from.push_back(pairs.from[i]);
        to.push_back(pairs.to[i]);
    }
    if (from.empty()) return c.value(0);
    int replaced = gdImageColorReplaceArray(im, int(from.size()), from.data(), to.data());
    if (replaced < 0) c.refuse(0, "gd had no memory for the table of colours");
    return c.value(replaced);
}
