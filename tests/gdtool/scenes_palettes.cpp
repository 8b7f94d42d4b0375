// Palette scenes: quantization by each method, a square bent into a
// circle, scattering and replacing colours from lists, as the programs of
// tests/e2e/palettes.cases make them through korvid. Where korvid mends
// what gd gives, the scene is gd's own call and the program checks the
// difference itself.
#include "gdtool.h"

#include <gdfx.h>

namespace {

// 32 x 24: pure greens (red, blue and alpha 0) on every third diagonal, a
// ramp of colours elsewhere, translucent where x * y is a multiple of 5.
gdImagePtr Mixed() {
    gdImagePtr im = gdImageCreateTrueColor(32, 24);
    gdImageAlphaBlending(im, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            int colour = (x + y) % 3 == 0 ? gdTrueColor(0, (x * 37 + y * 11) % 256, 0)
                                          : gdTrueColorAlpha(x * 8, y * 10, (x * y) % 256,
                                                             (x * y) % 5 == 0 ? 40 : 0);
            gdImageSetPixel(im, x, y, colour);
        }
    return im;
}

// gd's NeuQuant of Mixed() in 64 colours, learning from every pixel, as gd
// gives it.
gdImagePtr NeuQuantAsGdGives() {
    gdImagePtr im = Mixed();
    gdImagePtr palette = gdImageNeuQuant(im, 64, 1);
    gdImageDestroy(im);
    return palette;
}

// gd's NeuQuant of 2 x 2 pixels in 256 colours: most entries are never
// trained, and keep their starting ramp.
gdImagePtr NeuQuantTiny() {
    gdImagePtr im = gdImageCreateTrueColor(2, 2);
    gdImageSetPixel(im, 1, 0, gdTrueColor(255, 255, 255));
    gdImageSetPixel(im, 0, 1, gdTrueColor(200, 20, 20));
    gdImagePtr palette = gdImageNeuQuant(im, 256, 1);
    gdImageDestroy(im);
    return palette;
}

// Mixed() in 16 colours by median cut, dithered, the method set.
gdImagePtr MedianCut() {
    gdImagePtr im = Mixed();
    gdImageTrueColorToPaletteSetMethod(im, GD_QUANT_JQUANT, 0);
    gdImagePtr palette = gdImageCreatePaletteFromTrueColor(im, 1, 16);
    gdImageDestroy(im);
    return palette;
}

// 64 x 64: opaque red above, transparent blue below, bent into a circle
// of radius 50.
gdImagePtr CircleTrueColour() {
    gdImagePtr im = gdImageCreateTrueColor(64, 64);
    gdImageAlphaBlending(im, 0);
    gdImageFilledRectangle(im, 0, 0, 63, 31, gdTrueColorAlpha(255, 0, 0, 0));
    gdImageFilledRectangle(im, 0, 32, 63, 63, gdTrueColorAlpha(0, 0, 255, 127));
    gdImagePtr circle = gdImageSquareToCircle(im, 50);
    gdImageDestroy(im);
    return circle;
}

// 30 x 30 palette stripes, one translucent, bent into a circle of radius 20.
gdImagePtr CirclePalette() {
    gdImagePtr im = gdImageCreate(30, 30);
    gdImageColorAllocate(im, 255, 255, 255);
    int blue = gdImageColorAllocate(im, 0, 0, 200);
    int orange = gdImageColorAllocateAlpha(im, 250, 140, 0, 60);
    for (int x = 0; x < 30; x += 6) gdImageFilledRectangle(im, x, 0, x + 2, 29, blue);
    gdImageFilledRectangle(im, 0, 20, 29, 24, orange);
    gdImagePtr circle = gdImageSquareToCircle(im, 20);
    gdImageDestroy(im);
    return circle;
}

// 24 x 16 palette: white, with red and blue squares and a green bar.
gdImagePtr Squares() {
    gdImagePtr im = gdImageCreate(24, 16);
    gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 220, 30, 30);
    int blue = gdImageColorAllocate(im, 30, 60, 200);
    int green = gdImageColorAllocate(im, 20, 160, 60);
    gdImageFilledRectangle(im, 2, 2, 9, 9, red);
    gdImageFilledRectangle(im, 13, 3, 21, 12, blue);
    gdImageFilledRectangle(im, 0, 13, 23, 14, green);
    return im;
}

// Squares() with its red and green pixels scattered, seed 7, and the same
// as a true-colour image.
template <bool TrueColour>
gdImagePtr ScatteredColours() {
    gdImagePtr im = Squares();
    int colours[] = {1, 3};
    if (TrueColour) {
        gdImagePaletteToTrueColor(im);
        colours[0] = gdTrueColor(220, 30, 30);
        colours[1] = gdTrueColor(20, 160, 60);
    }
    gdScatter scatter{-2, 3, 2, colours, 7};
    gdImageScatterEx(im, &scatter);
    return im;
}

// Squares() as true colour, red made blue and blue made green in one pass
// (so that the red pixels end blue), and white made translucent yellow
// inside a clip: the table korvid gives gd.
gdImagePtr ReplacedArray() {
    gdImagePtr im = Squares();
    gdImagePaletteToTrueColor(im);
    gdImageAlphaBlending(im, 1);
    gdImageSetClip(im, 0, 0, 15, 15);
    int from[] = {gdTrueColor(220, 30, 30), gdTrueColor(30, 60, 200), gdTrueColor(255, 255, 255)};
    int to[] = {gdTrueColor(30, 60, 200), gdTrueColor(20, 160, 60), gdTrueColorAlpha(255, 255, 0, 64)};
    gdImageColorReplaceArray(im, 3, from, to);
    return im;
}

Scene neuQuantAsGdGives("nq-gd-64", NeuQuantAsGdGives);
Scene neuQuantTiny("nq-gd-tiny", NeuQuantTiny);
Scene medianCut("quant-jquant-16", MedianCut);
Scene circleTrueColour("circle-tc", CircleTrueColour);
Scene circlePalette("circle-palette", CirclePalette);
Scene scatteredColours("scatter-colours", ScatteredColours<false>);
Scene scatteredColoursTc("scatter-colours-tc", ScatteredColours<true>);
Scene replacedArray("replace-array", ReplacedArray);

}  // namespace
