// Geometry: scaling and its interpolation methods, crops, flips,
// rotations, clones and resolution.
#include "copies.h"
#include "functions.h"

#include <gdfx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// gdImageScale turns a palette source into a true-colour image in place
// for every method but these, which read palette images as they are.
bool ReadsPalette(gdInterpolationMethod method) {
    return method == GD_NEAREST_NEIGHBOUR || method == GD_BILINEAR_FIXED || method == GD_LINEAR;
}

// The source's transparent colour given to a crop of it (gd's crop leaves
// it out), if the crop can hold it: the same packed colour, or the crop's
// palette entry of the same colour.
void KeepTransparent(gdImagePtr source, gdImagePtr crop) {
    int transparent = source->transparent;
    if (transparent < 0) return;
    if (gdImageTrueColor(source)) {
        crop->transparent = transparent;
        return;
    }
    int r = source->red[transparent], g = source->green[transparent];
    int b = source->blue[transparent], a = source->alpha[transparent];
    int entry = gdImageColorExactAlpha(crop, r, g, b, a);
    if (entry < 0 && gdImageColorsTotal(crop) < gdMaxColors)
        entry = gdImageColorAllocateAlpha(crop, r, g, b, a);
    if (entry < 0) return;
    crop->transparent = entry;  // names no previous entry for gd to reset
    gdImageColorTransparent(crop, entry);
}

// gd crops by copying, and a copy leaves out the pixels of the source's
// transparent colour; here they are copied as any other, and the crop is
// given that transparent colour. crop: gd's crop of an image.
template <typename Crop>
gdImagePtr CropHoldingTransparent(gdImagePtr im, Crop crop) {
    int transparent = im->transparent;
    im->transparent = -1;
    gdImagePtr result = crop(im);
    im->transparent = transparent;
    if (result) KeepTransparent(im, result);
    return result;
}

gdImagePtr CropRectangle(gdImagePtr im, gdRect rectangle) {
    return CropHoldingTransparent(im, [&](gdImagePtr source) { return gdImageCrop(source, &rectangle); });
}

// The smallest rectangle holding every pixel that is not of the colour, as
// gdImageCropAuto finds it; false when every pixel is.
bool Around(gdImagePtr im, int colour, gdRect* found) {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < gdImageSY(im); ++y)
        for (int x = 0; x < gdImageSX(im); ++x) {
            if (gdImageGetPixel(im, x, y) == colour) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = y;
        }
    if (right < 0) return false;
    *found = {left, top, right - left + 1, bottom - top + 1};
    return true;
}

// Angles whose hundredfold overflows gd's int (from about 21474836
// degrees on) are turned by the same angle modulo 360 degrees; smaller
// ones reach gd as they are.
float Turn(double degrees) {
    return float(std::fabs(degrees) < 2e7 ? degrees : std::fmod(degrees, 360.0));
}

// Refuses a rotation of the image by degrees beyond the pixel budget: gd
// makes an image of the rotated image's bounding box.
void Rotated(Reply& c, gdImagePtr im, float degrees) {
    double turn = double(degrees) * M_PI / 180;
    double cosine = std::fabs(std::cos(turn)), sine = std::fabs(std::sin(turn));
    auto side = [](double length) { return uint64_t(std::ceil(length - 1e-6)); };
    c.withinBudget(side(gdImageSX(im) * cosine + gdImageSY(im) * sine),
                   side(gdImageSX(im) * sine + gdImageSY(im) * cosine));
}

}  // namespace

// GdImageScale(image, width [, height]) -> handle or ""
// Height omitted or 0 keeps the aspect ratio. The same size gives a copy;
// gd's own would be its clone.
int ImageScale(Args<fn::GdImageScale> c) {
    gdImagePtr im = c.read<1>();
    int64_t width = c.read<2>();
    int64_t height = c.optional<3>(0);
    if (height == 0) height = width * gdImageSY(im) / gdImageSX(im);
    if (width == 0 || height == 0) return c.created(nullptr);
    if (!Allocatable(width, height))
        c.refuse(0, std::to_string(width) + " x " + std::to_string(height) + " is too large for an image");
    c.withinBudget(uint64_t(width), uint64_t(height));
    if (width == gdImageSX(im) && height == gdImageSY(im)) return c.created(Duplicate(im));
    if (gdImageTrueColor(im) || (ReadsPalette(gdImageGetInterpolationMethod(im)) && InGdColours(im)))
        return c.created(gdImageScale(im, unsigned(width), unsigned(height)));
    Image copy(TrueColourDuplicate(im));
    return c.created(copy ? gdImageScale(copy.get(), unsigned(width), unsigned(height)) : nullptr);
}

// GdImageSetInterpolationMethod(image, method) -> ""
int ImageSetInterpolationMethod(Args<fn::GdImageSetInterpolationMethod> c) {
    gdImagePtr im = c.read<1>();
    gdInterpolationMethod method = c.read<2>();
    if (!gdImageSetInterpolationMethod(im, method)) c.refuse(2, "is a method that gd refuses");
    return c.empty();
}

// GdImageGetInterpolationMethod(image) -> the method's keyword
int ImageGetInterpolationMethod(Args<fn::GdImageGetInterpolationMethod> c) {
    gdImagePtr im = c.read<1>();
    const char* word = Methods.word(gdImageGetInterpolationMethod(im));
    return c.text(word ? word : "");
}

// GdImageCrop(image, x, y, width, height) -> handle or ""
// The rectangle may reach beyond the image, and be larger than it: gd
// fills what the image does not cover with the palette's first colour (or
// black), walking every pixel of the rectangle.
int ImageCrop(Args<fn::GdImageCrop> c) {
    gdImagePtr im = c.read<1>();
    gdRect rectangle;
    rectangle.x = c.read<2>();
    rectangle.y = c.read<3>();
    rectangle.width = c.read<4>();
    rectangle.height = c.read<5>();
    if (rectangle.width == 0 || rectangle.height == 0) return c.created(nullptr);
    c.withinBudget(uint64_t(rectangle.width), uint64_t(rectangle.height));
    return c.created(CropRectangle(im, rectangle));
}

// GdImageCropAuto(image, mode) -> handle or ""
// gd finds the transparent colour's border by that colour, so korvid finds
// it here and crops with the transparent colour kept.
int ImageCropAuto(Args<fn::GdImageCropAuto> c) {
    gdImagePtr im = c.read<1>();
    int mode = c.read<2>();
    c.withinGdColours(1, im);
    if (mode == GD_CROP_DEFAULT || mode == GD_CROP_TRANSPARENT) {
        gdRect rectangle;
        bool found = Around(im, gdImageGetTransparent(im), &rectangle);
        return c.created(found ? CropRectangle(im, rectangle) : nullptr);
    }
    return c.created(
        CropHoldingTransparent(im, [mode](gdImagePtr source) { return gdImageCropAuto(source, mode); }));
}

// GdImageCropThreshold(image, colour, threshold) -> handle or ""
int ImageCropThreshold(Args<fn::GdImageCropThreshold> c) {
    gdImagePtr im = c.read<1>();
    int colour = c.read<2>(im);
    double threshold = c.read<3>();
    c.withinGdColours(1, im);
    return c.created(CropHoldingTransparent(im, [=](gdImagePtr source) {
        return gdImageCropThreshold(source, unsigned(colour), float(threshold));
    }));
}

// image -> "": gd's transformation in place
int InPlace(Args<fn::GdImageFlipHorizontal> c, void (*transform)(gdImagePtr)) {
    gdImagePtr im = c.read<1>();
    transform(im);
    return c.empty();
}

// GdImageRotateInterpolated(image, angle, background) -> handle or ""
// gd rotates a true-colour copy: on a palette image gd 2.3.3 frees the
// caller's image at 180 degrees, crashes with nearest-neighbour
// interpolation at other angles and returns palette images at right
// angles; it resets some interpolation methods of the image it rotates,
// and at 0 degrees it clones it (a copy cannot hold what gd's clone trips
// over). A palette background is its entry's colour.
int ImageRotateInterpolated(Args<fn::GdImageRotateInterpolated> c) {
    gdImagePtr im = c.read<1>();
    double angle = c.read<2>();
    int background = c.read<3>(im);
    Rotated(c, im, Turn(angle));
    Image copy(TrueColourDuplicate(im));
    if (copy && !gdImageTrueColor(im))  // the entry as the copy's pixels have it
        background = gdTrueColorAlpha(std::clamp(im->red[background], 0, 255),
                                      std::clamp(im->green[background], 0, 255),
                                      std::clamp(im->blue[background], 0, 255),
                                      std::clamp(im->alpha[background], 0, gdAlphaMax));
    return c.created(copy ? gdImageRotateInterpolated(copy.get(), Turn(angle), background) : nullptr);
}

// GdImageCopyRotated(dst, src, dstX, dstY, srcX, srcY, srcW, srcH, angle) -> ""
// gd walks every point of the square around (dstX, dstY) whose half side
// is the rectangle's diagonal, one step at a time (a centre beyond 2^53
// no longer moves), and squares the sizes in int: the diagonal is held to
// what that square of steps can count in an int. A destination without a
// transparent colour would take the source's (as an index or packed
// colour that means another colour there): it gets those pixels in their
// colour instead.
int ImageCopyRotated(Args<fn::GdImageCopyRotated> c) {
    gdImagePtr dst = c.read<1>(), src = c.read<2>();
    double dstX = c.read<3>(), dstY = c.read<4>();
    if (std::fabs(dstX) > MaxCoordinate) c.badArgument(3, "is not a number from -1073741823 to 1073741823");
    if (std::fabs(dstY) > MaxCoordinate) c.badArgument(4, "is not a number from -1073741823 to 1073741823");
    int srcX = c.read<5>(), srcY = c.read<6>();
    int64_t srcW = c.read<7>(), srcH = c.read<8>();
    int angle = c.read<9>();
    double side = 2 * std::sqrt(double(srcW * srcW + srcH * srcH)) + 1;
    if (side * side > INT_MAX)
        c.refuse(0, std::to_string(srcW) + " x " + std::to_string(srcH) + " is too large to rotate");
    Image inColours;  // a source whose palette gd cannot pack, within gd's colours
    if (!InGdColours(src)) {
        inColours.reset(Duplicate(src));
        if (!inColours) return c.empty();
        ClampPalette(inColours.get());
    }
    gdImagePtr from = inColours ? inColours.get() : src;
    int transparent = from->transparent;
    if (dst->transparent == -1) from->transparent = -1;
    gdImageCopyRotated(dst, from, dstX, dstY, srcX, srcY, int(srcW), int(srcH), angle);
    from->transparent = transparent;
    return c.empty();
}

// GdImageClone(image) -> handle or ""
int ImageClone(Args<fn::GdImageClone> c) {
    Live im = c.read<1>();
    return c.copied(Duplicate(im), im.handle);
}

// GdImageSetResolution(image, x, y) -> "": 0 leaves that axis as it is.
// Up to 65535 dots per inch, the most a JPEG file holds.
int ImageSetResolution(Args<fn::GdImageSetResolution> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    gdImageSetResolution(im, unsigned(x), unsigned(y));
    return c.empty();
}

// GdImageResolution(image) -> "x y" in dots per inch
int ImageResolution(Args<fn::GdImageResolution> c) {
    gdImagePtr im = c.read<1>();
    return c.text(std::to_string(gdImageResolutionX(im)) + " " + std::to_string(gdImageResolutionY(im)));
}

// GdImageSquareToCircle(image, radius) -> new handle: the square image
// bent round into a disc, a true-colour image twice the radius a side
// (its top row at the centre, its bottom row on the rim, left to right
// round the circle). gd sums each pixel's components from four samples,
// shifted by two bits: an entry beyond gd's colours would spill over.
int ImageSquareToCircle(Args<fn::GdImageSquareToCircle> c) {
    gdImagePtr im = c.read<1>();
    int radius = c.read<2>();
    if (gdImageSX(im) != gdImageSY(im))
        c.badArgument(1, "is not square (" + std::to_string(gdImageSX(im)) + " x " +
                             std::to_string(gdImageSY(im)) + ")");
    c.withinGdColours(1, im);
    return c.created(gdImageSquareToCircle(im, radius));
}
