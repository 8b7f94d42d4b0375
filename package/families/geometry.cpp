// Geometry: scaling and its interpolation methods, crops, flips,
// rotations, clones and resolution.
#include "copies.h"
#include "functions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// gd's interpolation methods, in the order of its enum.
const Keywords<gdInterpolationMethod> Methods = {
    {"GDDEFAULT", GD_DEFAULT},
    {"GDBELL", GD_BELL},
    {"GDBESSEL", GD_BESSEL},
    {"GDBILINEARFIXED", GD_BILINEAR_FIXED},
    {"GDBICUBIC", GD_BICUBIC},
    {"GDBICUBICFIXED", GD_BICUBIC_FIXED},
    {"GDBLACKMAN", GD_BLACKMAN},
    {"GDBOX", GD_BOX},
    {"GDBSPLINE", GD_BSPLINE},
    {"GDCATMULLROM", GD_CATMULLROM},
    {"GDGAUSSIAN", GD_GAUSSIAN},
    {"GDGENERALIZEDCUBIC", GD_GENERALIZED_CUBIC},
    {"GDHERMITE", GD_HERMITE},
    {"GDHAMMING", GD_HAMMING},
    {"GDHANNING", GD_HANNING},
    {"GDMITCHELL", GD_MITCHELL},
    {"GDNEARESTNEIGHBOUR", GD_NEAREST_NEIGHBOUR},
    {"GDPOWER", GD_POWER},
    {"GDQUADRATIC", GD_QUADRATIC},
    {"GDSINC", GD_SINC},
    {"GDTRIANGLE", GD_TRIANGLE},
    {"GDWEIGHTED4", GD_WEIGHTED4},
    {"GDLINEAR", GD_LINEAR},
    {"GDLANCZOS3", GD_LANCZOS3},
    {"GDLANCZOS8", GD_LANCZOS8},
    {"GDBLACKMANBESSEL", GD_BLACKMAN_BESSEL},
    {"GDBLACKMANSINC", GD_BLACKMAN_SINC},
    {"GDQUADRATICBSPLINE", GD_QUADRATIC_BSPLINE},
    {"GDCUBICSPLINE", GD_CUBIC_SPLINE},
    {"GDCOSINE", GD_COSINE},
    {"GDWELSH", GD_WELSH},
};

const Keywords<int> CropModes = {
    {"GDCROPDEFAULT", GD_CROP_DEFAULT}, {"GDCROPTRANSPARENT", GD_CROP_TRANSPARENT},
    {"GDCROPBLACK", GD_CROP_BLACK},     {"GDCROPWHITE", GD_CROP_WHITE},
    {"GDCROPSIDES", GD_CROP_SIDES},
};

// The sizes gdImageCreateTrueColor allocates: it refuses others with a
// warning.
bool Allocatable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= INT_MAX &&
           width <= INT_MAX / int64_t(sizeof(int)) && height <= INT_MAX / int64_t(sizeof(int*));
}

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

}  // namespace

// GdImageScale(image, width [, height]) -> handle or ""
// Height omitted or 0 keeps the aspect ratio. The same size gives a copy;
// gd's own would be its clone.
int ImageScale(Call& c) {
    gdImagePtr im = c.image(1);
    int64_t width = c.number(2, MaxCoordinate);
    int64_t height = c.omitted(3) ? 0 : c.number(3, MaxCoordinate);
    if (!c.ok()) return c.reject();
    if (height == 0) height = width * gdImageSY(im) / gdImageSX(im);
    if (width == 0 || height == 0) return c.created(nullptr);
    if (!Allocatable(width, height)) {
        c.refuse(0, std::to_string(width) + " x " + std::to_string(height) + " is too large for an image");
        return c.reject();
    }
    if (width == gdImageSX(im) && height == gdImageSY(im)) return c.created(Duplicate(im));
    if (gdImageTrueColor(im) || (ReadsPalette(gdImageGetInterpolationMethod(im)) && InGdColours(im)))
        return c.created(gdImageScale(im, unsigned(width), unsigned(height)));
    Image copy(TrueColourDuplicate(im));
    return c.created(copy ? gdImageScale(copy.get(), unsigned(width), unsigned(height)) : nullptr);
}

// GdImageSetInterpolationMethod(image, method) -> ""
int ImageSetInterpolationMethod(Call& c) {
    gdImagePtr im = c.image(1);
    gdInterpolationMethod method = c.keyword(2, Methods);
    if (!c.ok()) return c.reject();
    if (!gdImageSetInterpolationMethod(im, method)) {
        c.refuse(2, "is a method that gd refuses");
        return c.reject();
    }
    return c.empty();
}

// GdImageGetInterpolationMethod(image) -> the method's keyword
int ImageGetInterpolationMethod(Call& c) {
    gdImagePtr im = c.image(1);
    if (!c.ok()) return c.reject();
    const char* word = Methods.word(gdImageGetInterpolationMethod(im));
    return c.text(word ? word : "");
}

// GdImageCrop(image, x, y, width, height) -> handle or ""
// The rectangle may reach beyond the image (gd fills that part with the
// palette's first colour or black), but not be larger than it: the copy
// walks every pixel of it.
int ImageCrop(Call& c) {
    gdImagePtr im = c.image(1);
    gdRect rectangle;
    rectangle.x = c.coordinate(2);
    rectangle.y = c.coordinate(3);
    rectangle.width = c.number(4, MaxCoordinate);
    rectangle.height = c.number(5, MaxCoordinate);
    if (c.ok() && rectangle.width > gdImageSX(im)) c.fail(4, "is more than the image's width");
    if (c.ok() && rectangle.height > gdImageSY(im)) c.fail(5, "is more than the image's height");
    if (!c.ok()) return c.reject();
    if (rectangle.width == 0 || rectangle.height == 0) return c.created(nullptr);
    return c.created(CropRectangle(im, rectangle));
}

// GdImageCropAuto(image, mode) -> handle or ""
// gd finds the transparent colour's border by that colour, so korvid finds
// it here and crops with the transparent colour kept.
int ImageCropAuto(Call& c) {
    gdImagePtr im = c.image(1);
    int mode = c.keyword(2, CropModes);
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    if (mode == GD_CROP_DEFAULT || mode == GD_CROP_TRANSPARENT) {
        gdRect rectangle;
        bool found = Around(im, gdImageGetTransparent(im), &rectangle);
        return c.created(found ? CropRectangle(im, rectangle) : nullptr);
    }
    return c.created(
        CropHoldingTransparent(im, [mode](gdImagePtr source) { return gdImageCropAuto(source, mode); }));
}

// GdImageCropThreshold(image, colour, threshold) -> handle or ""
int ImageCropThreshold(Call& c) {
    gdImagePtr im = c.image(1);
    int colour = c.imageColour(2, im);
    double threshold = c.real(3);
    if (c.ok() && !(threshold >= 0 && threshold <= 100)) c.fail(3, "is not a percentage from 0 to 100");
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    return c.created(CropHoldingTransparent(im, [=](gdImagePtr source) {
        return gdImageCropThreshold(source, unsigned(colour), float(threshold));
    }));
}

// image -> "": gd's transformation in place
int InPlace(Call& c, void (*transform)(gdImagePtr)) {
    gdImagePtr im = c.image(1);
    if (!c.ok()) return c.reject();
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
int ImageRotateInterpolated(Call& c) {
    gdImagePtr im = c.image(1);
    double angle = c.finite(2);
    int background = c.imageColour(3, im);
    if (!c.ok()) return c.reject();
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
int ImageCopyRotated(Call& c) {
    gdImagePtr dst = c.image(1), src = c.image(2);
    double dstX = c.finite(3), dstY = c.finite(4);
    if (c.ok() && std::fabs(dstX) > MaxCoordinate) c.fail(3, "is not a number from -1073741823 to 1073741823");
    if (c.ok() && std::fabs(dstY) > MaxCoordinate) c.fail(4, "is not a number from -1073741823 to 1073741823");
    int srcX = c.coordinate(5), srcY = c.coordinate(6);
    int64_t srcW = c.number(7, MaxCoordinate), srcH = c.number(8, MaxCoordinate);
    int angle = c.signedNumber(9, -INT_MAX, INT_MAX);
    if (!c.ok()) return c.reject();
    double side = 2 * std::sqrt(double(srcW * srcW + srcH * srcH)) + 1;
    if (side * side > INT_MAX) {
        c.refuse(0, std::to_string(srcW) + " x " + std::to_string(srcH) + " is too large to rotate");
        return c.reject();
    }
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
int ImageClone(Call& c) {
    uint32_t handle = 0;
    gdImagePtr im = c.image(1, &handle);
    if (!c.ok()) return c.reject();
    return c.copied(Duplicate(im), handle);
}

// GdImageSetResolution(image, x, y) -> "": 0 leaves that axis as it is.
// Up to 65535 dots per inch, the most a JPEG file holds.
int ImageSetResolution(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2, 65535), y = c.number(3, 65535);
    if (!c.ok()) return c.reject();
    gdImageSetResolution(im, unsigned(x), unsigned(y));
    return c.empty();
}

// GdImageResolution(image) -> "x y" in dots per inch
int ImageResolution(Call& c) {
    gdImagePtr im = c.image(1);
    if (!c.ok()) return c.reject();
    return c.text(std::to_string(gdImageResolutionX(im)) + " " + std::to_string(gdImageResolutionY(im)));
}
