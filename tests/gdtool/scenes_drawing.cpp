// Scenes of tests/e2e/drawing.cases, settings.cases and colours.cases, drawn
// with the gd calls that their REXX programs make through korvid.
#include "gdtool.h"

namespace {

// 40 x 30, white background, then black, red and blue (indexes 0 to 3).
struct Canvas {
    // Members are initialised in declaration order, so the image exists before the first colour
    // and white, allocated first, becomes entry 0, the background of a palette image. Reordering
    // them would change the indexes that scenes pass as plain numbers. There is no destructor: the
    // image outlives the Canvas and goes out as the scene's return value.
    gdImagePtr im = gdImageCreate(40, 30);
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 255);
};

gdImagePtr Lines() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImageFilledRectangle(im, 0, 0, 5, 5, c.black);
    gdImageSetPixel(im, 2, 2, 0);  // the colour "red" is a word: entry 0
    gdImageSetPixel(im, 3, 3, c.red);
    gdImageSetPixel(im, 100, 100, c.black);
    gdImageLine(im, 0, 29, 39, 0, c.red);
    // Only x 6 to 39 of row 10 is on the image; the far end tests clipping.
    gdImageLine(im, 6, 10, 100000, 10, c.blue);
    gdImageLine(im, 10, 25, 10, 25, c.black);
    gdImageLine(im, 12, 27, 3, 18, c.blue);
    gdImageRectangle(im, 8, 12, 20, 22, c.black);
    gdImageRectangle(im, 30, 28, 25, 20, c.blue);
    gdImageFilledRectangle(im, 22, 3, 30, 8, c.blue);
    // Corners in reverse order: the same as 36, 26 to 38, 28.
    gdImageFilledRectangle(im, 38, 28, 36, 26, c.black);
    gdImageFilledRectangle(im, 35, 12, 1000, 14, c.red);
    return im;
}

gdImagePtr Polygons() {
    Canvas c;
    gdImagePtr im = c.im;
    gdPoint open[] = {{2, 2}, {15, 4}, {8, 20}};
    gdImagePolygon(im, open, 3, c.black);
    gdPoint filled[] = {{20, 2}, {50, 10}, {25, 28}};
    gdImageFilledPolygon(im, filled, 3, c.red);
    gdPoint quad[] = {{2, 24}, {12, 24}, {12, 28}, {2, 28}};
    gdImagePolygon(im, quad, 4, c.blue);
    gdPoint one[] = {{30, 2}};
    // The closing line runs from the last point to the first, here the same point, so one pixel is
    // drawn.
    gdImagePolygon(im, one, 1, c.blue);
    // All points share row 26, so the polygon has no height and shrinks to the stretch from x 14
    // to 19.
    gdPoint flat[] = {{14, 26}, {19, 26}, {16, 26}};
    gdImageFilledPolygon(im, flat, 3, c.black);
    return im;
}

gdImagePtr Arcs() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImageArc(im, 20, 15, 30, 20, 0, 360, c.black);
    gdImageArc(im, 8, 8, 12, 12, 0, 90, c.red);
    // Angles run clockwise in degrees from three o'clock. An end below the start gains a full
    // turn: 270 to 90 becomes 270 to 450, the right half.
    gdImageArc(im, 30, 22, 14, 10, 270, 90, c.blue);
    // Angles above 360 are reduced first, so this is 40 to 140.
    gdImageArc(im, 10, 24, 10, 8, 400, 500, c.red);
    gdImageArc(im, 35, 5, 0, 0, 0, 360, c.blue);
    // The centre lies beyond the right edge, but the left half reaches back to x 35, so a part
    // shows.
    gdImageArc(im, 45, 15, 20, 20, 90, 270, c.black);
    return im;
}

gdImagePtr Fills() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImageRectangle(im, 2, 2, 18, 18, c.black);
    gdImageFill(im, 10, 10, c.red);
    // The black outline keeps this fill out of the red square, since gdImageFill spreads only over
    // pixels of the start pixel's colour.
    gdImageFill(im, 0, 0, c.blue);
    gdImageArc(im, 30, 15, 16, 20, 0, 360, c.black);
    gdImageFillToBorder(im, 30, 15, c.black, c.red);
    // gd moves a start outside the image to the nearest pixel, here (39, 29), so this repaints
    // everything outside the two outlines white.
    gdImageFillToBorder(im, 1000, 1000, c.black, c.white);
    // The line spans the full width and cuts off rows 26 to 29, which the next fill turns blue.
    gdImageLine(im, 0, 25, 39, 25, c.black);
    gdImageFillToBorder(im, 5, 27, c.black, c.blue);
    // gdTiled is a negative number, which gdImageFillToBorder refuses, so the blue stays.
    gdImageFillToBorder(im, 5, 27, c.black, gdTiled);
    return im;
}

// Many pixels in few stretches between borders: 60000 pixels, at most
// five stretches a row.
gdImagePtr FillLarge() {
    gdImagePtr im = gdImageCreate(300, 200);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 255);
    gdImageArc(im, 150, 100, 280, 180, 0, 360, black);
    gdImageRectangle(im, 100, 60, 200, 140, black);
    // The rectangle lies wholly inside the ellipse, which makes three closed regions; each fill
    // starts in a different one.
    gdImageFillToBorder(im, 150, 100, black, red);
    gdImageFillToBorder(im, 60, 100, black, blue);
    gdImageFillToBorder(im, 0, 0, black, red);
    return im;
}

gdImagePtr Styled() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImagePtr tile = gdImageCreate(2, 2);
    gdImageColorAllocate(tile, 0, 160, 0);
    // gd matches the tile's colours to the image's palette in this call, so the tile's palette
    // must be complete before it.
    gdImageSetTile(im, tile);
    int dashes[] = {c.black, c.black, gdTransparent, gdTransparent};
    gdImageSetStyle(im, dashes, 4);
    gdImageLine(im, 0, 2, 39, 2, gdStyled);
    gdImageLine(im, 0, 4, 39, 4, gdStyled);
    // Setting the style again puts its position back to the start; otherwise it runs on from one
    // line to the next.
    gdImageSetStyle(im, dashes, 4);
    gdImageLine(im, 0, 6, 39, 6, gdStyled);
    int mixed[] = {gdTransparent, gdTiled, c.blue};
    gdImageSetStyle(im, mixed, 3);
    gdImageLine(im, 0, 8, 39, 8, gdStyled);
    gdImageFilledRectangle(im, 0, 10, 39, 10, c.black);
    // The 0 here is palette entry 0, not a gap: even columns turn white and odd ones blue, and
    // nothing of the black row remains.
    int words[] = {0, c.blue};
    gdImageSetStyle(im, words, 2);
    gdImageLine(im, 0, 10, 39, 10, gdStyled);
    gdImageRectangle(im, 5, 14, 30, 25, gdStyled);
    gdImageLine(im, 0, 28, 39, 28, gdStyled);
    // The image holds only a pointer to the tile, so it is cleared before the tile is destroyed
    // and the returned image keeps no dangling one.
    im->tile = nullptr;
    gdImageDestroy(tile);
    return im;
}

gdImagePtr Brushed() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImagePtr brush = gdImageCreate(3, 3);
    int green = gdImageColorAllocate(brush, 10, 200, 10);
    int purple = gdImageColorAllocate(brush, 200, 10, 200);
    int navy = gdImageColorAllocate(brush, 10, 10, 120);
    gdImageFilledRectangle(brush, 0, 0, 2, 2, green);
    gdImageSetPixel(brush, 1, 1, purple);
    gdImageSetPixel(brush, 2, 2, navy);
    gdImageSetBrush(im, brush);
    // Each stamp is centred on its pixel and overlaps the one before, so the purple and navy dots
    // survive only in the last stamp, at (30, 5) and (31, 6).
    gdImageLine(im, 5, 5, 30, 5, gdBrushed);
    gdImageSetPixel(im, 36, 5, gdBrushed);
    // With gdStyledBrushed a nonzero entry stamps the brush and 0 skips, so stamps fall at x 5, 7
    // and so on to 29.
    int every_other[] = {1, 0};
    gdImageSetStyle(im, every_other, 2);
    gdImageLine(im, 5, 12, 30, 12, gdStyledBrushed);
    gdImagePtr holey = gdImageCreate(3, 3);
    int clear = gdImageColorAllocate(holey, 255, 255, 255);
    int dark = gdImageColorAllocate(holey, 0, 0, 0);
    // Only the dark diagonal stamps now: at x 5 it covers (4, 19) of the red side but leaves (4,
    // 20) and (4, 21) red.
    SetTransparent(holey, clear);
    gdImageLine(holey, 0, 0, 2, 2, dark);
    gdImageSetBrush(im, holey);
    gdImageRectangle(im, 4, 16, 34, 24, c.red);
    gdImageLine(im, 5, 20, 30, 20, gdBrushed);
    im->brush = nullptr;
    gdImageDestroy(holey);
    gdImageDestroy(brush);
    return im;
}

gdImagePtr Tiled() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImagePtr tile = gdImageCreate(4, 4);
    int green = gdImageColorAllocate(tile, 0, 128, 0);
    int yellow = gdImageColorAllocate(tile, 255, 255, 0);
    gdImageFilledRectangle(tile, 0, 0, 3, 3, green);
    gdImageFilledRectangle(tile, 0, 0, 1, 1, yellow);
    gdImageFilledRectangle(tile, 2, 2, 3, 3, yellow);
    gdImageSetTile(im, tile);
    // Tiles are anchored to the image's origin, not the shape: pixel (x, y) takes tile pixel (x %
    // 4, y % 4), so (2, 2) is yellow.
    gdImageFilledRectangle(im, 2, 2, 17, 12, gdTiled);
    gdImageRectangle(im, 20, 2, 38, 14, c.black);
    gdImageFill(im, 25, 8, gdTiled);
    gdImageLine(im, 0, 16, 39, 16, gdTiled);
    im->tile = nullptr;
    gdImageDestroy(tile);
    return im;
}

// colours.cases: the palette functions, and a column drawn in each result.
gdImagePtr Palette() {
    gdImagePtr im = gdImageCreate(16, 8);
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int green = gdImageColorAllocate(im, 0, 255, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 255);
    gdImageColorDeallocate(im, green);
    // Takes the slot just freed, index 2, instead of adding an entry.
    int slate = gdImageColorAllocate(im, 10, 20, 30);
    int closest = gdImageColorClosest(im, 250, 10, 10);
    int exact = gdImageColorExact(im, 0, 0, 255);
    int resolved = gdImageColorResolve(im, 10, 20, 30);
    // No entry matches, so a new one is added, index 4.
    int grey = gdImageColorResolve(im, 100, 100, 100);
    SetTransparent(im, blue);
    int again = gdImageColorResolve(im, 0, 0, 255);  // never the transparent entry
    int columns[] = {white, red, slate, closest, exact, resolved, grey, again};
    // Eight columns of two pixels fill the width of 16 exactly; another result needs a wider
    // image.
    for (int i = 0; i < 8; ++i) gdImageFilledRectangle(im, 2 * i, 0, 2 * i + 1, 7, columns[i]);
    return im;
}

// Filled rectangles wherever gd's pixel-by-pixel fill and korvid's rows may
// part: corners reversed, beyond the image, one pixel, a clipping
// rectangle, colours whose low byte is kept, special colours.
gdImagePtr FilledRectangles() {
    Canvas c;
    gdImagePtr im = c.im;
    gdImageFilledRectangle(im, 30, 25, 0, 0, c.blue);
    gdImageFilledRectangle(im, 35, 2, 1000, 4, c.red);
    gdImageFilledRectangle(im, 60, 60, 50, 50, c.red);
    gdImageSetClip(im, 5, 5, 20, 20);
    // 257 keeps its low byte, 1, the index of red, and paints only the clip, 5 to 20 each way.
    gdImageFilledRectangle(im, 0, 0, 39, 29, 257);
    gdImageFilledRectangle(im, 2, 2, 2, 2, c.red);
    gdImageFilledRectangle(im, 6, 6, 6, 6, c.red);
    gdImageFilledRectangle(im, 18, 3, 24, 9, gdTransparent);
    gdImageSetClip(im, 0, 0, 39, 29);
    // Arrives as the int -1, whose low byte is 255, an entry this palette never allocated.
    gdImageFilledRectangle(im, 33, 8, 37, 28, 4294967295u);
    int style[] = {c.red, c.red, gdTransparent};
    gdImageSetStyle(im, style, 3);
    // The style advances pixel by pixel, so the order of the fill shows: by rows of 8 the pattern
    // of 3 shifts each row, by columns of 6 it would not.
    gdImageFilledRectangle(im, 24, 12, 31, 17, gdStyled);
    return im;
}

// The same on a true-colour image: blending an opaque colour, blending a
// translucent one, replacing, overlay, multiply, a clip.
gdImagePtr FilledRectanglesTrueColour() {
    gdImagePtr im = gdImageCreateTrueColor(40, 30);
    gdImageFilledRectangle(im, 0, 0, 39, 29, gdTrueColorAlpha(255, 255, 255, 0));
    // Alpha runs from 0, opaque, to 127, so 64 is about half: red over white gives pink.
    gdImageFilledRectangle(im, 5, 5, 20, 20, gdTrueColorAlpha(255, 0, 0, 64));
    gdImageAlphaBlending(im, 0);
    // With blending off the pixels are replaced, so the blue is stored together with its alpha of
    // 64.
    gdImageFilledRectangle(im, 15, 15, 30, 25, gdTrueColorAlpha(0, 0, 255, 64));
    gdImageAlphaBlending(im, gdEffectOverlay);
    gdImageFilledRectangle(im, 25, 2, 35, 12, gdTrueColorAlpha(128, 128, 128, 0));
    gdImageAlphaBlending(im, 1);
    gdImageSetClip(im, 10, 0, 30, 10);
    // The clip leaves 10 to 30 by 8 to 10 of this.
    gdImageFilledRectangle(im, 0, 8, 39, 12, gdTrueColorAlpha(0, 255, 0, 0));
    gdImageFilledRectangle(im, 3, 3, 3, 3, gdTrueColorAlpha(0, 0, 0, 0));
    gdImageFilledRectangle(im, 12, 1, 12, 1, gdTrueColorAlpha(255, 255, 0, 0));
    // Without this reset the last rectangle, from x 32, would fall outside the clip and vanish.
    gdImageSetClip(im, 0, 0, 39, 29);
    gdImageAlphaBlending(im, gdEffectMultiply);
    gdImageFilledRectangle(im, 32, 18, 39, 29, gdTrueColorAlpha(0, 255, 0, 0));
    return im;
}

// The unnamed namespace lets names such as Palette and palette recur in other scene files without
// clashing.
Scene lines("draw-lines", Lines);
Scene polygons("draw-polygons", Polygons);
Scene arcs("draw-arcs", Arcs);
Scene fills("draw-fills", Fills);
Scene fillLarge("draw-fill-large", FillLarge);
Scene styled("draw-styled", Styled);
Scene brushed("draw-brushed", Brushed);
Scene tiled("draw-tiled", Tiled);
Scene palette("palette", Palette);
Scene filledRectangles("draw-filled-rectangles", FilledRectangles);
Scene filledRectanglesTrueColour("draw-filled-rectangles-truecolour", FilledRectanglesTrueColour);

}  // namespace
