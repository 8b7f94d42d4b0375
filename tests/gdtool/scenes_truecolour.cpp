// True-colour scenes: what the programs of tests/e2e/truecolour.cases draw
// through korvid, drawn here with the same gd calls. Where korvid does
// something of its own (sets a brush again after a conversion), the
// comment says so and the call here is what korvid makes.
#include "gdtool.h"

#include <gdfontl.h>
#include <gdfonts.h>
#include <gdfontt.h>

namespace {

const char* const Font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

unsigned char* Text(const char* text) {
    return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

// Palette entries with alpha: allocated, looked up, drawn.
gdImagePtr PaletteAlpha() {
    gdImagePtr im = gdImageCreate(20, 10);
    gdImageColorAllocateAlpha(im, 255, 255, 255, 0);
    int red = gdImageColorAllocateAlpha(im, 255, 0, 0, 64);
    int blue = gdImageColorAllocateAlpha(im, 0, 0, 255, 127);
    int closest = gdImageColorClosestAlpha(im, 250, 10, 10, 60);
    int green = gdImageColorResolveAlpha(im, 0, 255, 0, 30);
    gdImageFilledRectangle(im, 0, 0, 4, 9, red);
    gdImageFilledRectangle(im, 5, 0, 9, 9, blue);
    gdImageFilledRectangle(im, 10, 0, 14, 9, closest);
    gdImageFilledRectangle(im, 15, 0, 19, 9, green);
    gdImageSetPixel(im, 0, 0, gdImageColorClosestHWB(im, 0, 200, 0));
    return im;
}

// A translucent orange rectangle over blue under each blending mode, one
// stripe each; the last stripe with blending off after a translucent pixel.
gdImagePtr Blending() {
    gdImagePtr im = gdImageCreateTrueColor(40, 10);
    gdImageFilledRectangle(im, 0, 0, 39, 9, gdTrueColor(0, 0, 255));
    gdImageAlphaBlending(im, 0);
    gdImageFilledRectangle(im, 0, 0, 39, 2, gdTrueColorAlpha(0, 0, 0, 127));
    const int modes[] = {gdEffectReplace, gdEffectAlphaBlend, gdEffectNormal, gdEffectOverlay,
                         gdEffectMultiply};
    for (int i = 0; i < 5; ++i) {
        gdImageAlphaBlending(im, modes[i]);
        gdImageFilledRectangle(im, i * 8, 0, i * 8 + 7, 9, gdTrueColorAlpha(255, 128, 0, 64));
        gdImageLine(im, i * 8, 9, i * 8 + 7, 5, gdTrueColorAlpha(0, 255, 0, 100));
    }
    gdImageAlphaBlending(im, 0);
    gdImageSetPixel(im, 39, 9, gdTrueColorAlpha(10, 20, 30, 100));
    gdImageSaveAlpha(im, 1);
    return im;
}

// 16 x 12: a gradient, more transparent towards the bottom, with a white
// square and a transparent corner.
gdImagePtr Gradient() {
    gdImagePtr im = gdImageCreateTrueColor(16, 12);
    gdImageAlphaBlending(im, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            gdImageSetPixel(im, x, y, gdTrueColorAlpha(x * 16, y * 20, 255 - x * 16, y * 10));
    gdImageFilledRectangle(im, 4, 4, 7, 7, gdTrueColor(255, 255, 255));
    gdImageFilledRectangle(im, 12, 0, 15, 3, gdTrueColorAlpha(0, 0, 0, 127));
    return im;
}

// 10 x 10 palette: red and blue halves, a green diagonal, transparent yellow corner.
gdImagePtr PaletteSource() {
    gdImagePtr im = gdImageCreate(10, 10);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 255);
    int green = gdImageColorAllocate(im, 0, 160, 0);
    int yellow = gdImageColorAllocate(im, 250, 250, 0);
    gdImageFilledRectangle(im, 0, 0, 9, 9, red);
    gdImageFilledRectangle(im, 5, 0, 9, 9, blue);
    gdImageLine(im, 0, 0, 9, 9, green);
    gdImageFilledRectangle(im, 0, 7, 2, 9, yellow);
    SetTransparent(im, yellow);
    return im;
}

gdImagePtr Resampled() {
    gdImagePtr dst = gdImageCreateTrueColor(40, 30);
    gdImageFilledRectangle(dst, 0, 0, 39, 29, gdTrueColor(240, 240, 200));
    gdImagePtr src = Gradient(), pal = PaletteSource();
    gdImageCopyResampled(dst, src, 0, 0, 0, 0, 8, 6, 16, 12);
    gdImageCopyResampled(dst, src, 10, 0, 4, 4, 30, 20, 6, 5);
    gdImageCopyResampled(dst, src, -4, 20, 0, 0, 12, 12, 16, 12);
    gdImageCopyResampled(dst, src, 36, 26, 0, 0, 9, 9, 16, 12);
    gdImageCopyResampled(dst, pal, 12, 21, 0, 0, 7, 7, 10, 10);
    gdImageCopyResampled(dst, pal, 22, 21, 2, 2, 14, 9, 5, 3);
    gdImageCopyResampled(dst, dst, 0, 8, 0, 0, 8, 6, 40, 30);
    // The program's empty rectangles change nothing.
    gdImageDestroy(src);
    gdImageDestroy(pal);
    gdImageSaveAlpha(dst, 1);
    return dst;
}

// Into a palette image gd makes a resized copy.
gdImagePtr ResampledPalette() {
    gdImagePtr dst = gdImageCreate(30, 20);
    gdImageColorAllocate(dst, 255, 255, 255);
    gdImagePtr src = Gradient(), pal = PaletteSource();
    gdImageCopyResampled(dst, src, 0, 0, 0, 0, 8, 6, 16, 12);
    gdImageCopyResampled(dst, pal, 10, 2, 0, 0, 15, 15, 10, 10);
    gdImageDestroy(src);
    gdImageDestroy(pal);
    return dst;
}

// 32 x 32, 1024 colours, and a transparent colour that one square holds.
gdImagePtr ManyColours() {
    gdImagePtr im = gdImageCreateTrueColor(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) gdImageSetPixel(im, x, y, gdTrueColor(x * 8, y * 8, 128));
    gdImageFilledRectangle(im, 0, 0, 3, 3, gdTrueColor(1, 2, 3));
    gdImageColorTransparent(im, gdTrueColor(1, 2, 3));
    return im;
}

gdImagePtr ToPalette() {
    gdImagePtr im = ManyColours();
    gdImageTrueColorToPalette(im, 0, 16);
    return im;
}

gdImagePtr ToPaletteDithered() {
    gdImagePtr im = ManyColours();
    gdImagePtr palette = gdImageCreatePaletteFromTrueColor(im, 1, 8);
    gdImageDestroy(im);
    return palette;
}

// A palette image made true colour: gd turns blending off, so the
// translucent rectangle replaces what it covers.
gdImagePtr ToTrueColour() {
    gdImagePtr im = PaletteSource();
    gdImagePaletteToTrueColor(im);
    gdImageFilledRectangle(im, 3, 3, 6, 6, gdTrueColorAlpha(0, 255, 255, 90));
    return im;
}

// The palette of a conversion moved to the true-colour image's averages.
gdImagePtr Matched() {
    gdImagePtr tc = ManyColours();
    gdImagePtr palette = gdImageCreatePaletteFromTrueColor(tc, 0, 4);
    gdImageColorMatch(tc, palette);
    gdImageDestroy(tc);
    return palette;
}

gdImagePtr Replaced() {
    gdImagePtr im = gdImageCreateTrueColor(20, 10);
    gdImageFilledRectangle(im, 0, 0, 19, 9, gdTrueColor(255, 0, 0));
    gdImageFilledRectangle(im, 10, 0, 19, 4, gdTrueColor(250, 5, 0));
    gdImageFilledRectangle(im, 0, 5, 4, 9, gdTrueColor(0, 0, 255));
    gdImageColorReplace(im, gdTrueColor(255, 0, 0), gdTrueColor(0, 200, 0));
    gdImageColorReplaceThreshold(im, gdTrueColor(255, 0, 0), gdTrueColorAlpha(255, 255, 0, 64), 1);
    gdImageColorReplace(im, gdTrueColor(0, 0, 255), gdTrueColorAlpha(0, 0, 0, 127));
    return im;
}

gdImagePtr ReplacedPalette() {
    gdImagePtr im = PaletteSource();
    gdImageColorReplace(im, 0, 2);
    gdImageColorReplaceThreshold(im, 1, 3, 50);
    return im;
}

// The 69's drawing on a true-colour image, with palette brush, tile and
// copies, and the styles.
gdImagePtr Drawing() {
    gdImagePtr im = gdImageCreateTrueColor(60, 40);
    gdImageFilledRectangle(im, 0, 0, 59, 39, gdTrueColor(255, 255, 255));
    gdImagePtr brush = gdImageCreate(3, 3), tile = PaletteSource();
    int clear = gdImageColorAllocate(brush, 0, 0, 0);
    int purple = gdImageColorAllocate(brush, 160, 0, 160);
    gdImageFilledRectangle(brush, 1, 0, 1, 2, purple);
    SetTransparent(brush, clear);
    gdImageSetBrush(im, brush);
    gdImageSetTile(im, tile);
    int style[] = {gdTrueColor(255, 0, 0), gdTrueColor(255, 0, 0), gdTransparent,
                   gdTrueColorAlpha(0, 0, 255, 60)};
    gdImageSetStyle(im, style, 4);

    gdImageLine(im, 0, 0, 59, 39, gdBrushed);
    gdImageFilledRectangle(im, 40, 2, 57, 12, gdTiled);
    gdImageLine(im, 0, 39, 59, 0, gdStyled);
    gdImageLine(im, 0, 20, 59, 20, gdStyledBrushed);
    gdImageArc(im, 15, 15, 20, 14, 0, 360, gdTrueColor(0, 128, 0));
    gdImageFillToBorder(im, 15, 15, gdTrueColor(0, 128, 0), gdTrueColorAlpha(255, 200, 0, 40));
    gdImageRectangle(im, 30, 25, 50, 35, gdTrueColor(0, 0, 0));
    gdImageFill(im, 40, 30, gdTrueColorAlpha(0, 0, 200, 80));
    gdImageFill(im, 58, 38, gdTiled);
    gdPoint points[] = {{2, 30}, {12, 24}, {20, 38}};
    gdImageFilledPolygon(im, points, 3, gdTrueColorAlpha(200, 0, 0, 50));
    gdImagePolygon(im, points, 3, gdTrueColor(0, 0, 0));
    gdImageString(im, gdFontGetSmall(), 22, 2, Text("Hi"), gdTrueColor(0, 0, 120));
    gdImageCharUp(im, gdFontGetLarge(), 2, 20, 'A', gdTrueColorAlpha(120, 0, 0, 30));
    int box[8];
    gdImageStringTTF(im, box, gdTrueColorAlpha(0, 90, 0, 20), const_cast<char*>(Font), 11, 0.2,
                     24, 38, const_cast<char*>("Tc"));
    gdImageStringTTF(im, box, -gdTrueColor(90, 0, 90), const_cast<char*>(Font), 9, 0, 44, 24,
                     const_cast<char*>("x"));  // colour 4289068966
    gdImageDestroy(brush);
    gdImageDestroy(tile);
    return im;
}

// Copies between the kinds: a palette source into a true-colour image, a
// true-colour source into a palette image, and the palette image's own
// true-colour brush and tile.
gdImagePtr CopiesIntoTrueColour() {
    gdImagePtr im = gdImageCreateTrueColor(40, 30);
    gdImageFilledRectangle(im, 0, 0, 39, 29, gdTrueColor(0, 60, 0));
    gdImagePtr pal = PaletteSource(), src = Gradient();
    gdImageCopy(im, pal, 1, 1, 0, 0, 10, 10);
    gdImageCopyMerge(im, pal, 12, 1, 0, 0, 10, 10, 50);
    gdImageCopyMergeGray(im, pal, 24, 1, 0, 0, 10, 10, 40);
    gdImageCopyResized(im, pal, 1, 13, 0, 0, 15, 15, 10, 10);
    gdImageCopy(im, src, 18, 13, 0, 0, 16, 12);
    gdImageCopyMerge(im, src, 30, 20, 2, 2, 10, 10, 100);
    gdImageDestroy(pal);
    gdImageDestroy(src);
    return im;
}

gdImagePtr CopiesIntoPalette() {
    gdImagePtr im = gdImageCreate(40, 30);
    gdImageColorAllocate(im, 255, 255, 255);
    gdImagePtr src = Gradient(), brush = gdImageCreateTrueColor(3, 3);
    gdImageFilledRectangle(brush, 0, 0, 2, 2, gdTrueColor(200, 0, 0));
    gdImageCopy(im, src, 1, 1, 0, 0, 16, 12);
    gdImageCopyMerge(im, src, 20, 1, 0, 0, 16, 12, 60);
    gdImageCopyMergeGray(im, src, 1, 15, 0, 0, 16, 12, 30);
    gdImageCopyResized(im, src, 20, 15, 0, 0, 19, 14, 16, 12);
    gdImageSetBrush(im, brush);
    gdImageSetTile(im, src);
    gdImageLine(im, 0, 29, 39, 0, gdBrushed);
    gdImageFilledRectangle(im, 30, 0, 39, 6, gdTiled);
    gdImageDestroy(src);
    gdImageDestroy(brush);
    return im;
}

// A true-colour image with a palette brush, converted to a palette image,
// draws with the brush; korvid sets the brush again after the conversion,
// as gd maps a palette brush's colours into a palette image only then.
gdImagePtr BrushAfterConversion() {
    gdImagePtr im = gdImageCreateTrueColor(20, 20);
    gdImageFilledRectangle(im, 0, 0, 19, 19, gdTrueColor(255, 255, 255));
    gdImagePtr brush = gdImageCreate(3, 3);
    gdImageColorAllocate(brush, 0, 0, 200);
    gdImageSetBrush(im, brush);
    gdImageLine(im, 2, 2, 17, 2, gdBrushed);
    gdImageTrueColorToPalette(im, 0, 256);
    gdImageSetBrush(im, brush);  // korvid's own
    gdImageLine(im, 2, 10, 17, 10, gdBrushed);
    gdImageDestroy(brush);
    return im;
}

Scene paletteAlpha("tc-palette-alpha", PaletteAlpha);
Scene blending("tc-blending", Blending);
Scene resampled("tc-resampled", Resampled);
Scene resampledPalette("tc-resampled-palette", ResampledPalette);
Scene toPalette("tc-to-palette", ToPalette);
Scene toPaletteDithered("tc-to-palette-dithered", ToPaletteDithered);
Scene toTrueColour("tc-to-truecolour", ToTrueColour);
Scene matched("tc-matched", Matched);
Scene replaced("tc-replaced", Replaced);
Scene replacedPalette("tc-replaced-palette", ReplacedPalette);
Scene drawing("tc-drawing", Drawing);
Scene copiesIntoTrueColour("tc-copies-into-truecolour", CopiesIntoTrueColour);
Scene copiesIntoPalette("tc-copies-into-palette", CopiesIntoPalette);
Scene brushAfterConversion("tc-brush-after-conversion", BrushAfterConversion);

}  // namespace
