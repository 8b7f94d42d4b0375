// Scenes of tests/e2e/drawing_gd2.cases, drawn with the gd calls that its
// REXX programs make through korvid: thickness, anti-aliasing, ellipses,
// filled arcs, open polygons, dashed lines, clipping and deep fills.
#include "gdtool.h"

#include <vector>

namespace {

// 60 x 40, white background, then black, red, blue and green (0 to 4):
// a palette image, or a true-colour one with the same colours packed.
struct Canvas {
    explicit Canvas(bool trueColour)
        : im(trueColour ? gdImageCreateTrueColor(60, 40) : gdImageCreate(60, 40)) {
        white = gdImageColorAllocate(im, 255, 255, 255);
        black = gdImageColorAllocate(im, 0, 0, 0);
        red = gdImageColorAllocate(im, 255, 0, 0);
        blue = gdImageColorAllocate(im, 0, 0, 255);
        green = gdImageColorAllocate(im, 0, 160, 0);
        if (trueColour) gdImageFilledRectangle(im, 0, 0, 59, 39, white);
    }
    gdImagePtr im;
    int white, black, red, blue, green;
};

gdImagePtr Shapes(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageEllipse(im, 30, 20, 40, 30, c.black);
    gdImageEllipse(im, -4, 38, 21, 12, c.blue);
    gdImageFilledEllipse(im, 52, 6, 15, 9, c.red);
    gdImageFilledEllipse(im, 0, 0, 12, 12, c.green);
    gdImageFilledEllipse(im, 30, 45, 20, 16, c.blue);
    gdImageFilledArc(im, 20, 20, 24, 24, 0, 90, c.red, gdPie);                            // 'GDPIE'
    gdImageFilledArc(im, 20, 20, 24, 24, 100, 170, c.blue, gdChord);                      // 'gdc'
    gdImageFilledArc(im, 20, 20, 24, 24, 180, 260, c.green, gdNoFill);                    // 2
    gdImageFilledArc(im, 40, 20, 20, 20, 270, 350, c.black, gdChord | gdNoFill | gdEdged);
    gdImageFilledArc(im, 40, 28, 16, 10, -90, 45, c.red, gdNoFill | gdEdged);             // 'GDNOFILL GDEDGED'
    gdImageFilledArc(im, 50, 30, 10, 10, 400, 400, c.blue, gdPie);                        // 'GDARC'
    gdPoint open[] = {{2, 30}, {10, 36}, {18, 30}, {26, 36}};
    gdImageOpenPolygon(im, open, 4, c.black);
    gdImageDashedLine(im, 0, 39, 59, 33, c.red);     // a shallow line: a tall stroke
    gdImageDashedLine(im, 58, 0, 50, 39, c.blue);
    gdImageDashedLine(im, -10, 2, 70, 2, c.black);
    return im;
}

gdImagePtr Thick(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageSetThickness(im, 4);
    gdImageLine(im, 2, 2, 57, 20, c.black);
    gdImageLine(im, 5, 38, 5, 10, c.red);
    gdImageArc(im, 30, 22, 30, 24, 0, 360, c.blue);                  // gaps between segments
    gdImageFilledArc(im, 45, 30, 16, 16, 0, 300, c.green, gdNoFill);
    gdImageEllipse(im, 30, 22, 14, 10, c.red);                        // one pixel: no thickness
    gdImageRectangle(im, 40, 2, 56, 12, c.green);
    gdPoint open[] = {{10, 30}, {20, 36}, {30, 30}};
    gdImageOpenPolygon(im, open, 3, c.black);
    gdImageSetThickness(im, 2);
    gdImageDashedLine(im, 10, 5, 14, 35, c.black);
    gdImageSetThickness(im, 0);
    gdImageLine(im, 20, 38, 50, 38, c.blue);
    return im;
}

gdImagePtr Clipped(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageSetClip(im, 10, 8, 45, 30);
    gdImageFilledRectangle(im, 0, 0, 59, 39, c.blue);
    gdImageLine(im, 0, 0, 59, 39, c.red);
    gdImageFilledEllipse(im, 45, 30, 20, 20, c.green);
    gdImageSetClip(im, -5, -5, 5, 100);                                // kept on the image
    gdImageFilledRectangle(im, 0, 0, 59, 39, c.black);
    return im;
}

// Anti-aliased drawing: in the anti-aliasing colour, blended on true
// colour, plain on a palette image; GDANTIALIASED before any colour is set
// draws in colour 0.
gdImagePtr AntiAliased(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageLine(im, 0, 5, 59, 9, gdAntiAliased);
    gdImageSetAntiAliased(im, c.red);
    gdImageLine(im, 2, 38, 57, 12, gdAntiAliased);
    gdImageSetThickness(im, 3);
    gdImageLine(im, 2, 20, 30, 36, gdAntiAliased);
    gdImageSetThickness(im, 1);
    gdPoint tri[] = {{35, 15}, {55, 20}, {40, 35}};
    gdImageFilledPolygon(im, tri, 3, gdAntiAliased);
    gdImageArc(im, 15, 12, 20, 14, 0, 360, gdAntiAliased);
    gdImageSetAntiAliasedDontBlend(im, c.blue, c.black);
    gdImageFilledRectangle(im, 20, 0, 30, 3, c.black);
    gdImageLine(im, 18, 0, 32, 4, gdAntiAliased);
    gdImageSetPixel(im, 1, 1, gdAntiAliased);
    int style[] = {gdAntiAliased, gdAntiAliased, c.green, gdTransparent};
    gdImageSetStyle(im, style, 4);
    gdImageLine(im, 0, 30, 59, 30, gdStyled);
    gdImageFill(im, 58, 38, gdAntiAliased);
    return im;
}

gdImagePtr Thin(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageSetAntiAliased(im, c.blue);
    gdImageFilledRectangle(im, 5, 5, 20, 20, gdAntiAliased);
    // korvid's fill from (10, 10) with GDANTIALIASED changes nothing: the pixel
    // is the anti-aliasing colour already, and gd's fill would never end.
    gdImageFill(im, 40, 30, gdAntiAliased);
    gdImageFillToBorder(im, 10, 10, c.blue, gdAntiAliased);  // gd refuses special colours
    return im;
}

// Fills while a clipping rectangle is set: gd reads the pixels outside it
// as 0 and sets none there. korvid refuses the fills whose region reaches
// out of it (gd's would never end); these stay inside.
gdImagePtr ClipFills(bool trueColour) {
    Canvas c(trueColour);
    gdImagePtr im = c.im;
    gdImageSetClip(im, 5, 5, 44, 34);
    gdImageRectangle(im, 6, 6, 20, 20, c.black);
    gdImageFillToBorder(im, 10, 10, c.black, c.red);
    gdImageFill(im, 10, 10, c.blue);
    gdImageRectangle(im, 25, 6, 40, 20, c.green);
    gdImageFill(im, 30, 10, c.black);
    return im;
}

gdImagePtr ShapesPalette() { return Shapes(false); }
gdImagePtr ShapesTrueColour() { return Shapes(true); }
gdImagePtr ThickPalette() { return Thick(false); }
gdImagePtr ThickTrueColour() { return Thick(true); }
gdImagePtr ClippedPalette() { return Clipped(false); }
gdImagePtr ClippedTrueColour() { return Clipped(true); }
gdImagePtr AntiAliasedPalette() { return AntiAliased(false); }
gdImagePtr AntiAliasedTrueColour() { return AntiAliased(true); }
gdImagePtr ClipFillsPalette() { return ClipFills(false); }
gdImagePtr ThinPalette() { return Thin(false); }
gdImagePtr ThinTrueColour() { return Thin(true); }

// A comb: border lines down every second column but for the bottom row,
// so that the fill runs down one tooth, along the bottom and up every
// other: 200 x 400 stretches between borders.
gdImagePtr Comb() {
    gdImagePtr im = gdImageCreate(400, 400);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    for (int x = 0; x < 400; x += 2) gdImageLine(im, x, 0, x, 398, black);
    gdImageFillToBorder(im, 1, 0, black, red);
    return im;
}

struct Fill {
    gdImagePtr im;
    int border, colour;
};

// 1 x 200000: a fill 200000 levels deep, too deep for a process's own
// stack, on a stack of 64 MiB.
gdImagePtr Deep() {
    gdImagePtr im = gdImageCreate(1, 200000);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    gdImageSetPixel(im, 0, 150000, black);
    Fill fill{im, black, red};
    auto run = [](void* f) {
        Fill* fill = static_cast<Fill*>(f);
        gdImageFillToBorder(fill->im, 0, 0, fill->border, fill->colour);
    };
    if (!OnStack(size_t(64) << 20, run, &fill)) {
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

Scene shapes("gd2-shapes", ShapesPalette);
Scene shapesTrueColour("gd2-shapes-truecolour", ShapesTrueColour);
Scene thick("gd2-thick", ThickPalette);
Scene thickTrueColour("gd2-thick-truecolour", ThickTrueColour);
Scene clipped("gd2-clipped", ClippedPalette);
Scene clippedTrueColour("gd2-clipped-truecolour", ClippedTrueColour);
Scene antiAliased("gd2-antialiased", AntiAliasedPalette);
Scene antiAliasedTrueColour("gd2-antialiased-truecolour", AntiAliasedTrueColour);
Scene thin("gd2-antialiased-fill", ThinPalette);
Scene thinTrueColour("gd2-antialiased-fill-truecolour", ThinTrueColour);
Scene clipFills("gd2-clip-fills", ClipFillsPalette);
Scene comb("gd2-fill-comb", Comb);
Scene deep("gd2-fill-deep", Deep);

}  // namespace
