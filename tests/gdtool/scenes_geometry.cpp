// Geometry and filter scenes: what the programs of tests/e2e/geometry.cases
// and filters.cases make through korvid, made here with gd's own calls.
//
// Where gd 2.3.3 fails on what the program does (it crashes, frees or
// changes the source, loses a transparent colour), the scene makes the same
// image by another road through gd, said in a comment: korvid must give
// what gd gives where gd works.
#include "gdtool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// 24 x 16, palette white, red, blue, green, yellow; a filled polygon among
// the shapes (it leaves gd the polygon buffer that its clone trips over).
// Corners: white but the lower left (green).
gdImagePtr Source() {
    gdImagePtr im = gdImageCreate(24, 16);
    gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 220, 30, 30);
    int blue = gdImageColorAllocate(im, 30, 60, 200);
    int green = gdImageColorAllocate(im, 20, 160, 60);
    int yellow = gdImageColorAllocate(im, 240, 220, 40);
    gdImageFilledRectangle(im, 2, 2, 9, 7, red);
    gdPoint triangle[] = {{12, 1}, {22, 4}, {15, 13}};
    gdImageFilledPolygon(im, triangle, 3, blue);
    gdImageLine(im, 0, 15, 23, 8, green);
    gdImageRectangle(im, 1, 9, 8, 14, yellow);
    gdImageSetPixel(im, 12, 14, yellow);
    return im;
}

const int White = 0, Red = 1, Blue = 2, Yellow = 4;  // in Source()

// Source() with white as its transparent colour.
gdImagePtr TransparentSource() {
    gdImagePtr im = Source();
    SetTransparent(im, White);
    return im;
}

// A palette entry as a packed colour.
int Packed(gdImagePtr im, int c) {
    return gdTrueColorAlpha(im->red[c], im->green[c], im->blue[c], im->alpha[c]);
}

// The true-colour form of a palette image, pixel by pixel: each pixel its
// entry's colour, the transparent colour's fully transparent black, with
// the settings gdImagePaletteToTrueColor gives (no blending, alpha saved)
// and the image's interpolation as gdImageClone copies it. Takes the image.
gdImagePtr TrueColourOf(gdImagePtr p) {
    gdImagePtr t = gdImageCreateTrueColor(gdImageSX(p), gdImageSY(p));
    for (int y = 0; y < gdImageSY(p); ++y)
        for (int x = 0; x < gdImageSX(p); ++x) {
            int c = p->pixels[y][x];
            t->tpixels[y][x] = c == p->transparent ? gdTrueColorAlpha(0, 0, 0, 127) : Packed(p, c);
        }
    t->alphaBlendingFlag = 0;
    t->saveAlphaFlag = 1;
    t->transparent = p->transparent < 0 ? -1 : Packed(p, p->transparent);
    t->interpolation_id = p->interpolation_id;
    t->interpolation = p->interpolation;
    gdImageDestroy(p);
    return t;
}

// gd's rotation of an image by angle, as korvid gives it: of the image's
// true-colour form, the background a packed colour. Takes the image.
gdImagePtr Rotated(gdImagePtr p, float angle, int background) {
    gdImagePtr t = gdImageTrueColor(p) ? p : TrueColourOf(p);
    gdImagePtr r = gdImageRotateInterpolated(t, angle, background);
    gdImageDestroy(t);
    return r;
}

// The programs' true-colour source: Source() rotated by 0 degrees.
gdImagePtr TrueColourSource() { return Rotated(Source(), 0, 0); }

// Scales and crops give a new image; the source is destroyed.
gdImagePtr Scaled(gdImagePtr im, gdInterpolationMethod method, int w, int h) {
    if (method != GD_DEFAULT) gdImageSetInterpolationMethod(im, method);
    gdImagePtr s = gdImageScale(im, w, h);
    gdImageDestroy(im);
    return s;
}

gdImagePtr Cropped(gdImagePtr im, gdRect r) {
    gdImagePtr c = gdImageCrop(im, &r);
    gdImageDestroy(im);
    return c;
}

// A crop of Source() given white as its transparent colour: what korvid's
// crop of TransparentSource() holds (gd's own leaves those pixels out).
gdImagePtr WhiteTransparent(gdImagePtr crop) {
    SetTransparent(crop, gdImageColorExact(crop, 255, 255, 255));
    return crop;
}

// -- scaling ------------------------------------------------------------------

gdImagePtr ScaleDefault() { return Scaled(Source(), GD_DEFAULT, 48, 32); }
gdImagePtr ScaleAspect() { return Scaled(Source(), GD_DEFAULT, 12, 8); }  // width 12 alone
gdImagePtr ScaleNearest() { return Scaled(Source(), GD_NEAREST_NEIGHBOUR, 50, 20); }
// gd turns the palette source into true colour in place here.
gdImagePtr ScaleBicubic() { return Scaled(Source(), GD_BICUBIC, 36, 24); }
gdImagePtr ScaleMitchell() { return Scaled(Source(), GD_MITCHELL, 30, 40); }
gdImagePtr ScaleLanczos() { return Scaled(TransparentSource(), GD_LANCZOS3, 40, 10); }
gdImagePtr ScaleTrueColour() { return Scaled(TrueColourSource(), GD_CATMULLROM, 40, 30); }
gdImagePtr ScaleDown() { return Scaled(TrueColourSource(), GD_BICUBIC_FIXED, 5, 3); }

// -- rotation -----------------------------------------------------------------

gdImagePtr Rotate30() {
    gdImagePtr p = Source();
    return Rotated(p, 30, Packed(p, Yellow));
}
gdImagePtr RotateNearest() {
    gdImagePtr p = Source();
    gdImageSetInterpolationMethod(p, GD_NEAREST_NEIGHBOUR);
    return Rotated(p, 45, Packed(p, Blue));
}
gdImagePtr Rotate0() { return Rotated(Source(), 0, 0); }
gdImagePtr Rotate90() { return Rotated(Source(), 90, 0); }
gdImagePtr Rotate180() { return Rotated(Source(), 180, 0); }
gdImagePtr Rotate270() { return Rotated(Source(), -90, 0); }
gdImagePtr RotateTransparent() {
    gdImagePtr p = TransparentSource();
    return Rotated(p, 20, Packed(p, White));
}
gdImagePtr RotateHuge() {  // the program's angle: 1e9 degrees
    gdImagePtr p = Source();
    return Rotated(p, 280, Packed(p, Red));
}
gdImagePtr RotateBicubic() {
    gdImagePtr t = TrueColourSource();
    gdImageSetInterpolationMethod(t, GD_BICUBIC);
    return Rotated(t, 33.5f, 0x00FF00);
}

// -- crops --------------------------------------------------------------------

gdImagePtr Crop() { return Cropped(Source(), {3, 2, 15, 10}); }
gdImagePtr CropOutside() { return Cropped(Source(), {-4, -3, 12, 10}); }
// Larger than the source each way, around it: gd fills the rest.
gdImagePtr CropLarger() { return Cropped(Source(), {-3, -2, 30, 21}); }
gdImagePtr CropLargerTrueColour() { return Cropped(TrueColourSource(), {-5, 3, 40, 24}); }
gdImagePtr CropTransparent() { return WhiteTransparent(Cropped(Source(), {0, 0, 20, 12})); }
gdImagePtr CropTrueColour() { return Cropped(TrueColourSource(), {5, 4, 19, 12}); }

gdImagePtr CropAuto(gdImagePtr im, int mode) {
    gdImagePtr c = gdImageCropAuto(im, mode);
    gdImageDestroy(im);
    return c;
}
gdImagePtr CropWhite() { return CropAuto(Source(), GD_CROP_WHITE); }
gdImagePtr CropSides() { return CropAuto(Source(), GD_CROP_SIDES); }
gdImagePtr CropBlack() { return CropAuto(Source(), GD_CROP_BLACK); }
// The program crops TransparentSource() by its transparent colour, white.
gdImagePtr CropAutoTransparent() { return WhiteTransparent(CropAuto(Source(), GD_CROP_WHITE)); }

gdImagePtr CropThreshold(gdImagePtr im, int colour, float threshold) {
    gdImagePtr c = gdImageCropThreshold(im, colour, threshold);
    gdImageDestroy(im);
    return c;
}
gdImagePtr CropThresholdPalette() { return CropThreshold(Source(), White, 10); }
gdImagePtr CropThresholdTrueColour() { return CropThreshold(TrueColourSource(), 0xFFFFFF, 5); }
gdImagePtr CropThresholdTransparent() {
    return WhiteTransparent(CropThreshold(Source(), White, 10));
}

// -- flips --------------------------------------------------------------------

template <void (*Flip)(gdImagePtr), bool TrueColour>
gdImagePtr Flipped() {
    gdImagePtr im = TrueColour ? TrueColourSource() : Source();
    Flip(im);
    return im;
}

// -- rotated copies -----------------------------------------------------------

// 40 x 30, palette black, grey: grey right half.
gdImagePtr Destination() {
    gdImagePtr im = gdImageCreate(40, 30);
    gdImageColorAllocate(im, 0, 0, 0);
    int grey = gdImageColorAllocate(im, 128, 128, 128);
    gdImageFilledRectangle(im, 20, 0, 39, 29, grey);
    return im;
}

gdImagePtr CopyRotated() {
    gdImagePtr dst = Destination(), src = Source();
    gdImageCopyRotated(dst, src, 20.5, 15, 2, 1, 20, 14, 30);
    gdImageCopyRotated(dst, src, 5, 25, 0, 0, 8, 8, -90);
    gdImageCopyRotated(dst, src, -3, 2, 0, 0, 24, 16, 400);
    gdImageDestroy(src);
    return dst;
}

// The destination has no transparent colour: the source's transparent
// pixels come in their colour, as from a source without one (gd would give
// the destination the source's index as its transparent colour).
gdImagePtr CopyRotatedTransparent() {
    gdImagePtr dst = Destination(), src = TransparentSource();
    gdImageColorTransparent(src, -1);  // white stays fully transparent
    gdImageCopyRotated(dst, src, 20, 15, 0, 0, 24, 16, 45);
    gdImageDestroy(src);
    return dst;
}

// Both have a transparent colour: gd's own behaviour.
gdImagePtr CopyRotatedBoth() {
    gdImagePtr dst = Destination(), src = TransparentSource();
    SetTransparent(dst, 1);
    gdImageCopyRotated(dst, src, 20, 15, 0, 0, 24, 16, 45);
    gdImageDestroy(src);
    return dst;
}

gdImagePtr CopyRotatedTrueColour() {
    gdImagePtr dst = TrueColourOf(Destination()), src = TrueColourSource();
    gdImageCopyRotated(dst, src, 20, 15, 0, 0, 24, 16, 60);
    gdImageDestroy(src);
    return dst;
}

// -- clones -------------------------------------------------------------------

// A clone of an image that is its own brush draws with that image.
gdImagePtr CloneBrush() {
    gdImagePtr source = Source(), clone = Source();
    gdImageSetBrush(source, source);
    gdImageSetBrush(clone, source);
    gdImageLine(clone, 0, 0, 23, 15, gdBrushed);
    gdImageDestroy(source);
    return clone;
}

// -- filters ------------------------------------------------------------------

void Negate(gdImagePtr im) { gdImageNegate(im); }
void GrayScale(gdImagePtr im) { gdImageGrayScale(im); }
void EdgeDetect(gdImagePtr im) { gdImageEdgeDetectQuick(im); }
void Emboss(gdImagePtr im) { gdImageEmboss(im); }
void GaussianBlur(gdImagePtr im) { gdImageGaussianBlur(im); }
void MeanRemoval(gdImagePtr im) { gdImageMeanRemoval(im); }
void SelectiveBlur(gdImagePtr im) { gdImageSelectiveBlur(im); }
void Brightness(gdImagePtr im) { gdImageBrightness(im, 40); }
void Contrast(gdImagePtr im) { gdImageContrast(im, 30.5); }
void Colour(gdImagePtr im) { gdImageColor(im, 20, -30, 10, 0); }
void Smooth(gdImagePtr im) { gdImageSmooth(im, 5.5f); }
void PixelateCorner(gdImagePtr im) { gdImagePixelate(im, 4, GD_PIXELATE_UPPERLEFT); }
void PixelateAverage(gdImagePtr im) { gdImagePixelate(im, 5, GD_PIXELATE_AVERAGE); }
// The program's block: 2000000000, which covers the image as one its size.
void PixelateHuge(gdImagePtr im) { gdImagePixelate(im, std::max(gdImageSX(im), gdImageSY(im)), GD_PIXELATE_AVERAGE); }
void Scatter(gdImagePtr im) {
    gdScatter s{-2, 3, 0, nullptr, 7};
    gdImageScatterEx(im, &s);
}
void Sharpen(gdImagePtr im) { gdImageSharpen(im, 80); }
void Convolution(gdImagePtr im) {
    float matrix[3][3] = {{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}};
    gdImageConvolution(im, matrix, 1, 0);
}
// Weights that differ at every place, so that a matrix read in any other
// order (transposed, mirrored) blurs otherwise; gd takes filter[row][column].
void ConvolutionUneven(gdImagePtr im) {
    float matrix[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    gdImageConvolution(im, matrix, 45, 0);
}
void Chain(gdImagePtr im) {
    gdImageGrayScale(im);
    gdImageContrast(im, -40);
    gdImageColor(im, 30, 10, -20, 0);
}

template <void (*Apply)(gdImagePtr), bool TrueColour>
gdImagePtr Filtered() {
    gdImagePtr im = TrueColour ? TrueColourSource() : Source();
    Apply(im);
    return im;
}

template <int Radius, int Sigma10, bool Transparent>
gdImagePtr Blurred() {
    gdImagePtr t = TrueColourOf(Transparent ? TransparentSource() : Source());
    gdImagePtr b = gdImageCopyGaussianBlurred(t, Radius, Sigma10 / 10.0);
    gdImageDestroy(t);
    return b;
}

gdImagePtr BlurredTrueColour() {
    gdImagePtr t = TrueColourSource();
    gdImagePtr b = gdImageCopyGaussianBlurred(t, 3, 1.5);
    gdImageDestroy(t);
    return b;
}

// examples/darkroom.rexx on the photo.jpg of the current directory.
gdImagePtr Darkroom() {
    gdImagePtr photo = ReadImage("photo.jpg");
    if (!photo) return nullptr;
    gdImagePtr detail = Cropped(photo, {170, 60, 300, 200});
    gdImagePtr big = Scaled(detail, GD_BICUBIC, 480, 320);
    gdImagePtr turned = gdImageRotateInterpolated(big, -3, 0);
    gdImageDestroy(big);
    const int w = 440, h = 290;
    gdImagePtr print = Cropped(turned, {(gdImageSX(turned) - w) / 2, (gdImageSY(turned) - h) / 2, w, h});
    gdImageColor(print, 14, 4, -12, 0);
    gdImageContrast(print, -15);
    gdImageSharpen(print, 70);
    return print;
}

}  // namespace

#define METHOD(name) {#name, name}
const std::map<std::string, gdInterpolationMethod> GdMethods = {
    METHOD(GD_DEFAULT),          METHOD(GD_BELL),           METHOD(GD_BESSEL),
    METHOD(GD_BILINEAR_FIXED),   METHOD(GD_BICUBIC),        METHOD(GD_BICUBIC_FIXED),
    METHOD(GD_BLACKMAN),         METHOD(GD_BOX),            METHOD(GD_BSPLINE),
    METHOD(GD_CATMULLROM),       METHOD(GD_GAUSSIAN),       METHOD(GD_GENERALIZED_CUBIC),
    METHOD(GD_HERMITE),          METHOD(GD_HAMMING),        METHOD(GD_HANNING),
    METHOD(GD_MITCHELL),         METHOD(GD_NEAREST_NEIGHBOUR), METHOD(GD_POWER),
    METHOD(GD_QUADRATIC),        METHOD(GD_SINC),           METHOD(GD_TRIANGLE),
    METHOD(GD_WEIGHTED4),        METHOD(GD_LINEAR),         METHOD(GD_LANCZOS3),
    METHOD(GD_LANCZOS8),         METHOD(GD_BLACKMAN_BESSEL), METHOD(GD_BLACKMAN_SINC),
    METHOD(GD_QUADRATIC_BSPLINE), METHOD(GD_CUBIC_SPLINE),  METHOD(GD_COSINE),
    METHOD(GD_WELSH),
};
#undef METHOD

namespace {

// gdtool interpolate IN METHOD scale WIDTH HEIGHT OUT
// gdtool interpolate IN METHOD rotate ANGLE BACKGROUND OUT
// The image file IN scaled or rotated by gd with its method of that name,
// written to OUT as a GD file; "none" when gd gives no image.
int Interpolate(int argc, char** argv) {
    auto method = argc == 6 ? GdMethods.find(argv[1]) : GdMethods.end();
    std::string how = argc == 6 ? argv[2] : "";
    if (method == GdMethods.end() || (how != "scale" && how != "rotate")) return 2;
    gdImagePtr in = ReadAsItIs(argv[0]);
    if (!in || !gdImageSetInterpolationMethod(in, method->second)) return 2;
    gdImagePtr out = how == "scale"
                         ? gdImageScale(in, unsigned(atoi(argv[3])), unsigned(atoi(argv[4])))
                         : gdImageRotateInterpolated(in, float(atof(argv[3])), atoi(argv[4]));
    gdImageDestroy(in);
    if (!out) {
        printf("none\n");
        return 0;
    }
    bool written = WriteFormat(out, "gd", argv[5]);
    gdImageDestroy(out);
    return written ? 0 : 2;
}

Command interpolate("interpolate",
                    "interpolate IN METHOD scale WIDTH HEIGHT OUT | IN METHOD rotate ANGLE BACKGROUND OUT",
                    Interpolate);

Scene darkroom("example-darkroom", Darkroom);

Scene source("geo-source", Source);
Scene transparentSource("geo-source-transparent", TransparentSource);
Scene trueColourSource("geo-source-tc", TrueColourSource);

Scene scaleDefault("geo-scale-default", ScaleDefault);
Scene scaleAspect("geo-scale-aspect", ScaleAspect);
Scene scaleNearest("geo-scale-nearest", ScaleNearest);
Scene scaleBicubic("geo-scale-bicubic", ScaleBicubic);
Scene scaleMitchell("geo-scale-mitchell", ScaleMitchell);
Scene scaleLanczos("geo-scale-lanczos", ScaleLanczos);
Scene scaleTrueColour("geo-scale-tc", ScaleTrueColour);
Scene scaleDown("geo-scale-down", ScaleDown);

Scene rotate30("geo-rotate-30", Rotate30);
Scene rotateNearest("geo-rotate-nearest", RotateNearest);
Scene rotate0("geo-rotate-0", Rotate0);
Scene rotate90("geo-rotate-90", Rotate90);
Scene rotate180("geo-rotate-180", Rotate180);
Scene rotate270("geo-rotate-270", Rotate270);
Scene rotateTransparent("geo-rotate-transparent", RotateTransparent);
Scene rotateHuge("geo-rotate-huge", RotateHuge);
Scene rotateBicubic("geo-rotate-bicubic", RotateBicubic);

Scene crop("geo-crop", Crop);
Scene cropOutside("geo-crop-outside", CropOutside);
Scene cropLarger("geo-crop-larger", CropLarger);
Scene cropLargerTrueColour("geo-crop-larger-tc", CropLargerTrueColour);
Scene cropTransparent("geo-crop-transparent", CropTransparent);
Scene cropTrueColour("geo-crop-tc", CropTrueColour);
Scene cropWhite("geo-cropauto-white", CropWhite);
Scene cropSides("geo-cropauto-sides", CropSides);
Scene cropBlack("geo-cropauto-black", CropBlack);
Scene cropAutoTransparent("geo-cropauto-transparent", CropAutoTransparent);
Scene cropThreshold("geo-cropthreshold", CropThresholdPalette);
Scene cropThresholdTc("geo-cropthreshold-tc", CropThresholdTrueColour);
Scene cropThresholdTransparent("geo-cropthreshold-transparent", CropThresholdTransparent);

Scene flipH("geo-flip-horizontal", Flipped<gdImageFlipHorizontal, false>);
Scene flipV("geo-flip-vertical", Flipped<gdImageFlipVertical, false>);
Scene flipBoth("geo-flip-both", Flipped<gdImageFlipBoth, false>);
Scene flipHTc("geo-flip-horizontal-tc", Flipped<gdImageFlipHorizontal, true>);
Scene flipVTc("geo-flip-vertical-tc", Flipped<gdImageFlipVertical, true>);
Scene flipBothTc("geo-flip-both-tc", Flipped<gdImageFlipBoth, true>);

Scene copyRotated("geo-copyrotated", CopyRotated);
Scene copyRotatedTransparent("geo-copyrotated-transparent", CopyRotatedTransparent);
Scene copyRotatedBoth("geo-copyrotated-both", CopyRotatedBoth);
Scene copyRotatedTc("geo-copyrotated-tc", CopyRotatedTrueColour);

Scene cloneBrush("geo-clone-brush", CloneBrush);

#define FILTER(name, function)                                   \
    Scene filter_##function("filter-" name, Filtered<function, false>); \
    Scene filterTc_##function("filter-tc-" name, Filtered<function, true>);
FILTER("negate", Negate)
FILTER("grayscale", GrayScale)
FILTER("edge", EdgeDetect)
FILTER("emboss", Emboss)
FILTER("gaussian", GaussianBlur)
FILTER("meanremoval", MeanRemoval)
FILTER("brightness", Brightness)
FILTER("contrast", Contrast)
FILTER("color", Colour)
FILTER("smooth", Smooth)
FILTER("pixelate-corner", PixelateCorner)
FILTER("pixelate-average", PixelateAverage)
FILTER("pixelate-huge", PixelateHuge)
FILTER("scatter", Scatter)
FILTER("sharpen", Sharpen)
FILTER("convolution", Convolution)
FILTER("convolution-uneven", ConvolutionUneven)
FILTER("chain", Chain)
#undef FILTER
Scene selectiveBlur("filter-tc-selective", Filtered<SelectiveBlur, true>);
Scene blurred("filter-blurred", Blurred<2, 0, false>);
Scene blurredTransparent("filter-blurred-transparent", Blurred<2, 10, true>);
Scene blurredTc("filter-tc-blurred", BlurredTrueColour);

}  // namespace
