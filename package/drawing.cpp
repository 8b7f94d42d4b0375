// Drawing: pixels, lines, rectangles, polygons, arcs and fills.
#include "functions.h"

namespace {

using BoxDraw = void (*)(gdImagePtr, int, int, int, int, int);

// image, x1, y1, x2, y2, colour -> ""
int Box(Call& c, BoxDraw draw) {
    gdImagePtr im = c.image(1);
    int x1 = c.number(2), y1 = c.number(3), x2 = c.number(4), y2 = c.number(5);
    int colour = c.colour(6);
    if (!c.ok()) return c.reject();
    draw(im, x1, y1, x2, y2, colour);
    return c.empty();
}

}  // namespace

// GdImageSetPixel(image, x, y, colour) -> ""
int ImageSetPixel(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    int colour = c.colour(4);
    if (!c.ok()) return c.reject();
    gdImageSetPixel(im, x, y, colour);
    return c.empty();
}

// GdImageGetPixel(image, x, y) -> palette index, 0 outside the image
int ImageGetPixel(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    if (!c.ok()) return c.reject();
    return c.value(gdImageGetPixel(im, x, y));
}

int ImageLine(Call& c) { return Box(c, gdImageLine); }
int ImageRectangle(Call& c) { return Box(c, gdImageRectangle); }
int ImageFilledRectangle(Call& c) { return Box(c, gdImageFilledRectangle); }

// GdImageArc(image, cx, cy, width, height, start, end, colour) -> ""
int ImageArc(Call& c) {
    gdImagePtr im = c.image(1);
    int cx = c.number(2), cy = c.number(3), width = c.number(4), height = c.number(5);
    int start = c.number(6), end = c.number(7);
    int colour = c.colour(8);
    if (!c.ok()) return c.reject();
    gdImageArc(im, cx, cy, width, height, start, end, colour);
    return c.empty();
}

int ImagePolygon(Call& c) { return DrawPolygonFromStems(c, false) ? c.reject() : c.empty(); }
int ImageFilledPolygon(Call& c) { return DrawPolygonFromStems(c, true) ? c.reject() : c.empty(); }

// GdImageFill(image, x, y, colour) -> ""
// A start point outside the image fills nothing (gd's tiled fill would
// write outside its buffers from there).
int ImageFill(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    int colour = c.colour(4);
    if (!c.ok()) return c.reject();
    if (gdImageBoundsSafe(im, x, y)) gdImageFill(im, x, y, colour);
    return c.empty();
}

// GdImageFillToBorder(image, x, y, border, colour) -> ""
int ImageFillToBorder(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3), border = c.number(4);
    int colour = c.colour(5);
    if (!c.ok()) return c.reject();
    gdImageFillToBorder(im, x, y, border, colour);
    return c.empty();
}
