// Drawing: pixels, lines, rectangles, polygons, arcs and fills.
#include "functions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A coordinate, size or angle.
int Coordinate(Call& c, int n) { return c.number(n, MaxCoordinate); }

// The vertices read from the stems hold coordinates as Coordinate takes
// them; the first that does not is reported as the element it came from.
bool Vertices(Call& c, const std::vector<gdPoint>& points) {
    auto bad = [](int value) { return value < 0 || value > MaxCoordinate; };
    for (size_t i = 0; i < points.size(); ++i) {
        if (bad(points[i].x) || bad(points[i].y)) {
            int stem = bad(points[i].x) ? 2 : 3;
            std::string element = c.text(stem) + std::to_string(i + 1);
            c.refuse(stem, "has a coordinate out of range in " + element,
                     "Variable: " + element + " invalid");
            return false;
        }
    }
    return true;
}

// gd's filled polygon multiplies the width of an edge by its height in int.
bool FillableEdges(Call& c, const std::vector<gdPoint>& points) {
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const gdPoint &from = points[i], &to = points[(i + 1) % n];
        if (int64_t(std::abs(to.x - from.x)) * std::abs(to.y - from.y) > INT32_MAX) {
            c.refuse(0, "the edge from point " + std::to_string(i + 1) + " to point " +
                            std::to_string((i + 1) % n + 1) + " is too large for gd to fill");
            return false;
        }
    }
    return true;
}

// gd fills to a border by recursion, one level for each stretch of
// non-border pixels in a row that it enters, so it can go as deep as the
// image has such stretches. A level takes about 80 bytes of stack (110
// under the sanitizers): a 1 x 110000 image overflows the usual 8 MiB (a
// 1 x 75000 one under the sanitizers). An image with more stretches than
// MaxFillDepth, which leaves room for the interpreter, is refused. The
// pixels are read through gd, which knows a true-colour image's rows.
constexpr int MaxFillDepth = 45000;

bool FillFitsStack(Call& c, gdImagePtr im, int border) {
    int stretches = 0;
    for (int y = 0; y < gdImageSY(im); ++y) {
        for (int x = 0; x < gdImageSX(im); ++x) {
            if (gdImageGetPixel(im, x, y) != border &&
                (x == 0 || gdImageGetPixel(im, x - 1, y) == border) &&
                ++stretches > MaxFillDepth) {
                c.refuse(0, "more than " + std::to_string(MaxFillDepth) +
                                " stretches of pixels between borders; gd's fill would overflow "
                                "the stack");
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// image, x1, y1, x2, y2, colour -> ""
int Box(Call& c, void (*draw)(gdImagePtr, int, int, int, int, int)) {
    gdImagePtr im = c.image(1);
    int x1 = Coordinate(c, 2), y1 = Coordinate(c, 3), x2 = Coordinate(c, 4), y2 = Coordinate(c, 5);
    int colour = c.colour(6);
    if (!c.ok()) return c.reject();
    draw(im, x1, y1, x2, y2, colour);
    return c.empty();
}

// image, x stem, y stem, colour -> ""
int PolygonFromStems(Call& c, void (*draw)(gdImagePtr, gdPointPtr, int, int)) {
    gdImagePtr im = c.image(1);
    std::vector<gdPoint> points = c.points(2, 3);
    if (c.ok() && Vertices(c, points) && draw == gdImageFilledPolygon) FillableEdges(c, points);
    int colour = c.colour(4);
    if (!c.ok()) return c.reject();
    draw(im, points.data(), int(points.size()), colour);
    return c.empty();
}

// GdImageSetPixel(image, x, y, colour) -> ""
int ImageSetPixel(Call& c) {
    gdImagePtr im = c.image(1);
    int x = Coordinate(c, 2), y = Coordinate(c, 3);
    int colour = c.colour(4);
    if (!c.ok()) return c.reject();
    gdImageSetPixel(im, x, y, colour);
    return c.empty();
}

// GdImageGetPixel(image, x, y) -> palette index, 0 outside the image
// (gd only compares the point with the image: any number will do).
int ImageGetPixel(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    if (!c.ok()) return c.reject();
    return c.value(gdImageGetPixel(im, x, y));
}


// GdImageArc(image, cx, cy, width, height, start, end, colour) -> ""
int ImageArc(Call& c) {
    gdImagePtr im = c.image(1);
    int cx = Coordinate(c, 2), cy = Coordinate(c, 3);
    int width = Coordinate(c, 4), height = Coordinate(c, 5);
    int start = Coordinate(c, 6), end = Coordinate(c, 7);
    int colour = c.colour(8);
    if (!c.ok()) return c.reject();
    gdImageArc(im, cx, cy, width, height, start, end, colour);
    return c.empty();
}


// GdImageFill(image, x, y, colour) -> ""
// A start point outside the image fills nothing (gd's tiled fill would
// write outside its buffers from there); any number will do for it. gd's flood fill marks no pixel
// as visited but by its new colour (only its tiled fill keeps a mask), so
// a styled or brushed fill, which may leave pixels as they were (a
// transparent element, no brush, a brush in the region's own colour),
// pushes and pops the same rows for ever: those colours are refused.
int ImageFill(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    int colour = c.colour(4);
    if (c.ok() && (colour == gdStyled || colour == gdBrushed || colour == gdStyledBrushed))
        c.refuse(4, "cannot fill: gd's fill would not end where it leaves pixels as they were");
    if (!c.ok()) return c.reject();
    if (gdImageBoundsSafe(im, x, y)) gdImageFill(im, x, y, colour);
    return c.empty();
}

// GdImageFillToBorder(image, x, y, border, colour) -> ""
int ImageFillToBorder(Call& c) {
    gdImagePtr im = c.image(1);
    int x = Coordinate(c, 2), y = Coordinate(c, 3), border = c.number(4);
    int colour = c.colour(5);
    if (!c.ok() || !FillFitsStack(c, im, border)) return c.reject();
    gdImageFillToBorder(im, x, y, border, colour);
    return c.empty();
}
