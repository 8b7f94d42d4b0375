// Drawing with gd 2: thickness, anti-aliasing, ellipses, filled arcs,
// dashed lines and the clipping rectangle. Coordinates are signed: gd
// clips what crosses the image's edges.
#include "functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

int64_t Budget(gdImagePtr im) { return DrawingBudget(im); }

// gd draws a dashed line without clipping it: a step along its longer
// axis for every pixel of its length, and at each step a stroke across it
// of the thickness divided by the sine of the line's angle (so a nearly
// level line gets a tall stroke). The pixels that this sets, or 0 when the
// line is too long for gd's int arithmetic or the stroke for its int.
double DashedLinePixels(int thickness, int x1, int y1, int x2, int y2) {
    int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
    if (dx >= MaxCoordinate || dy >= MaxCoordinate) return 0;
    double sine = sin(atan2(double(dy), double(dx)));
    double stroke = sine != 0 ? thickness / sine : 1;
    if (stroke > INT32_MAX) return 0;
    return double(std::max(dx, dy) + 1) * std::max(1.0, std::floor(stroke));
}

}  // namespace

// 16 times the image's area, and at least 2^26 (a fraction of a second).
int64_t DrawingBudget(gdImagePtr im) {
    return std::max<int64_t>(int64_t(1) << 26, 16 * int64_t(gdImageSX(im)) * gdImageSY(im));
}

// GdImageSetThickness(image, pixels) -> ""
// gd lays a stroke that many pixels across at every point of a line, on
// the image or off it; a stroke as wide as the image's width and height
// together covers the image from any line that crosses it, and a wider one
// only takes gd longer.
int ImageSetThickness(Args<fn::GdImageSetThickness> c) {
    gdImagePtr im = c.read<1>();
    int32_t most = int32_t(std::min<int64_t>(int64_t(gdImageSX(im)) + gdImageSY(im), MaxCoordinate));
    int pixels = c.read<2>();
    if (pixels < 0 || pixels > most)
        c.refuse(2, "is more than the image's width and height together, " + std::to_string(most));
    gdImageSetThickness(im, pixels);
    return c.empty();
}

// GdImageSetAntiAliased(image, colour) -> ""
int ImageSetAntiAliased(Args<fn::GdImageSetAntiAliased> c) {
    gdImagePtr im = c.read<1>();
    int colour = c.read<2>(im);
    gdImageSetAntiAliased(im, colour);
    return c.empty();
}

// GdImageSetAntiAliasedDontBlend(image, colour, dontBlend) -> ""
int ImageSetAntiAliasedDontBlend(Args<fn::GdImageSetAntiAliasedDontBlend> c) {
    gdImagePtr im = c.read<1>();
    int colour = c.read<2>(im), dontBlend = c.read<3>(im);
    gdImageSetAntiAliasedDontBlend(im, colour, dontBlend);
    return c.empty();
}

// image, cx, cy, width, height, colour -> ""
// A filled ellipse sets every pixel of its rows, on the image or off it.
int Ellipse(Args<fn::GdImageEllipse> c, void (*draw)(gdImagePtr, int, int, int, int, int)) {
    gdImagePtr im = c.read<1>();
    int cx = c.read<2>(), cy = c.read<3>();
    int width = c.read<4>(), height = c.read<5>();
    int colour = c.read<6>();
    if (draw == gdImageFilledEllipse && (int64_t(width) + 1) * (int64_t(height) + 1) > Budget(im))
        c.refuse(0, "a filled ellipse of " + std::to_string(width) + " x " + std::to_string(height) +
                        " is more than " + std::to_string(Budget(im)) +
                        " pixels for gd to visit on this image");
    draw(im, cx, cy, width, height, colour);
    return c.empty();
}

// GdImageFilledArc(image, cx, cy, width, height, start, end, colour, style) -> ""
// gd fills an arc as a polygon, multiplying the width of each edge by its
// height in int; no edge is wider than the arc's width or taller than its
// height.
int ImageFilledArc(Args<fn::GdImageFilledArc> c) {
    gdImagePtr im = c.read<1>();
    int cx = c.read<2>(), cy = c.read<3>();
    int width = c.read<4>(), height = c.read<5>();
    int start = c.read<6>(), end = c.read<7>();
    int colour = c.read<8>();
    int style = c.read<9>();
    if (!(style & gdNoFill) && int64_t(width) * height > INT32_MAX)
        c.refuse(0, "a filled arc of " + std::to_string(width) + " x " + std::to_string(height) +
                        " is too large for gd to fill (width times height at most 2147483647)");
    gdImageFilledArc(im, cx, cy, width, height, start, end, colour, style);
    return c.empty();
}

// GdImageDashedLine(image, x1, y1, x2, y2, colour) -> ""
int ImageDashedLine(Args<fn::GdImageDashedLine> c) {
    gdImagePtr im = c.read<1>();
    int x1 = c.read<2>(), y1 = c.read<3>(), x2 = c.read<4>(), y2 = c.read<5>();
    int colour = c.read<6>();
    double pixels = DashedLinePixels(im->thick, x1, y1, x2, y2);
    if (pixels == 0 || pixels > double(Budget(im)))
        c.refuse(0, "the dashed line is too long or its stroke too wide: gd would visit more "
                    "than " + std::to_string(Budget(im)) + " pixels on this image");
    gdImageDashedLine(im, x1, y1, x2, y2, colour);
    return c.empty();
}

// GdImageSetClip(image, x1, y1, x2, y2) -> ""; gd keeps the corners on the image.
int ImageSetClip(Args<fn::GdImageSetClip> c) {
    gdImagePtr im = c.read<1>();
    int x1 = c.read<2>(), y1 = c.read<3>(), x2 = c.read<4>(), y2 = c.read<5>();
    gdImageSetClip(im, x1, y1, x2, y2);
    return c.empty();
}

// GdImageGetClip(image) -> "x1 y1 x2 y2"
int ImageGetClip(Args<fn::GdImageGetClip> c) {
    gdImagePtr im = c.read<1>();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gdImageGetClip(im, &x1, &y1, &x2, &y2);
    return c.text(std::to_string(x1) + ' ' + std::to_string(y1) + ' ' + std::to_string(x2) + ' ' +
                  std::to_string(y2));
}
