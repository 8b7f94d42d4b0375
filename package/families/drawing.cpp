// Drawing: pixels, lines, rectangles, polygons, arcs and fills.
#include "functions.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// gd's filled polygon multiplies the width of an edge by its height in int.
void FillableEdges(Reply& c, const std::vector<gdPoint>& points) {
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const gdPoint &from = points[i], &to = points[(i + 1) % n];
        if (int64_t(std::abs(to.x - from.x)) * std::abs(to.y - from.y) > INT32_MAX)
            c.refuse(0, "the edge from point " + std::to_string(i + 1) + " to point " +
                            std::to_string((i + 1) % n + 1) + " is too large for gd to fill");
    }
}

// gd fills to a border by recursion, one level for each stretch of
// non-border pixels in a row that it enters, and it enters each at most
// once: it can go as deep as the image has such stretches. A level takes
// 80 bytes of stack in the plain build and 112 in the sanitizers' (as
// measured by tests/gdtool's fill-stack), counted here with 40 per cent to
// spare. MaxFillDepth leaves room for the interpreter on the process's own
// stack; a fill deeper than that runs on a thread with a stack sized for
// its stretches, up to MaxFillStretches (some 450 MB of stack, 640 MB
// under the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t FillLevelBytes = 160;
#else
constexpr size_t FillLevelBytes = 112;
#endif
constexpr int64_t MaxFillDepth = 45000;
constexpr int64_t MaxFillStretches = 4000000;

// The stretches of pixels between borders along the image's rows, counted
// up to one past most.
int64_t Stretches(gdImagePtr im, int border, int64_t most) {
    int64_t stretches = 0;
    for (int y = 0; y < gdImageSY(im) && stretches <= most; ++y) {
        bool inside = false;
        for (int x = 0; x < gdImageSX(im); ++x) {
            bool isBorder = gdImageGetPixel(im, x, y) == border;
            stretches += !isBorder && !inside;
            inside = !isBorder;
        }
    }
    return stretches;
}

struct Fill {
    gdImagePtr im;
    int x, y, border, colour;
};

void* FillToBorder(void* fill) {
    Fill* f = static_cast<Fill*>(fill);
    gdImageFillToBorder(f->im, f->x, f->y, f->border, f->colour);
    return nullptr;
}

// Runs the fill on a thread of its own with a stack of the given size,
// while this one waits for it; false when no such thread can be made.
bool FillOnStack(Fill fill, size_t bytes) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                   pthread_create(&thread, &attributes, FillToBorder, &fill) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(thread, nullptr);
    return started;
}

// A fill with GDANTIALIASED sets pixels to the anti-aliasing colour (a
// palette image keeps its low byte). Where the start pixel has that colour
// already, gd's fill would set it again and again for ever; like a fill in
// the region's own colour, it changes nothing.
bool AntiAliasedAlready(gdImagePtr im, int x, int y) {
    int written = gdImageTrueColor(im) ? im->AA_color : (im->AA_color & 0xFF);
    return gdImageGetPixel(im, x, y) == written;
}

// gd sets no pixel outside the clipping rectangle and reads every pixel
// there as 0, and both its fills take a pixel that kept its colour for one
// still to fill: a fill whose region reaches out of the rectangle never
// ends (the fill to a border recurses until the stack overflows). Searches
// the region that inRegion gives, from the start, as gd sees the pixels;
// true when it stays inside the rectangle.
template <typename InRegion>
bool StaysInClip(gdImagePtr im, int x, int y, InRegion inRegion) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gdImageGetClip(im, &x1, &y1, &x2, &y2);
    if (x1 == 0 && y1 == 0 && x2 == gdImageSX(im) - 1 && y2 == gdImageSY(im) - 1) return true;
    auto inside = [&](int px, int py) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; };
    if (!inRegion(gdImageGetPixel(im, x, y))) return true;
    if (!inside(x, y)) return false;
    size_t width = size_t(x2 - x1 + 1);
    std::vector<bool> seen(width * size_t(y2 - y1 + 1));
    std::vector<gdPoint> todo{{x, y}};
    seen[size_t(y - y1) * width + size_t(x - x1)] = true;
    while (!todo.empty()) {
        gdPoint p = todo.back();
        todo.pop_back();
        const gdPoint next[] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (gdPoint n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= gdImageSX(im) || n.y >= gdImageSY(im) ||
                !inRegion(gdImageGetPixel(im, n.x, n.y)))
                continue;
            if (!inside(n.x, n.y)) return false;
            size_t at = size_t(n.y - y1) * width + size_t(n.x - x1);
            if (seen[at]) continue;
            seen[at] = true;
            todo.push_back(n);
        }
    }
    return true;
}

// What gd's gdImageSetPixel does with a pixel of the colour inside the
// clipping rectangle, when that is only to store the colour: a palette
// pixel keeps its low byte; a true-colour pixel is replaced unless the
// image blends (overlay and multiply always mix; alpha blending leaves an
// opaque colour as it is). gd's special colours draw otherwise.
bool OnlyStored(gdImagePtr im, int colour) {
    if (colour == gdStyled || colour == gdStyledBrushed || colour == gdBrushed ||
        colour == gdTiled || colour == gdAntiAliased)
        return false;
    if (!gdImageTrueColor(im)) return true;
    switch (im->alphaBlendingFlag) {
        case gdEffectOverlay:
        case gdEffectMultiply:
            return false;
        case gdEffectAlphaBlend:
        case gdEffectNormal:
            return gdTrueColorGetAlpha(colour) == gdAlphaOpaque;
        default:
            return true;
    }
}

const char* const OutOfClip =
    "the region to fill reaches out of the clipping rectangle, where gd's fill would never end";

// gd's flood fill takes a pixel that still reads as the region's colour for
// one still to fill, and a palette pixel keeps only the low byte of the
// colour written: a colour whose low byte is the region's index leaves the
// region as it was (4294967040 wraps round to -256, kept as 0; GDTRANSPARENT,
// -6, kept as 250), and the fill never ends. On a palette image it is given
// an index below the colour count, GDTILED (the tiled fill keeps a record of
// the pixels it filled) or GDANTIALIASED (AntiAliasedAlready); a true-colour
// pixel holds the whole number, and gd turns alpha blending off while it
// fills, so a translucent colour is written as it is.
void ReadsBack(Reply& c, gdImagePtr im, int colour) {
    int colours = gdImageColorsTotal(im);
    if (gdImageTrueColor(im) || colour == gdTiled || colour == gdAntiAliased ||
        (colour >= 0 && colour < colours))
        return;
    std::string which = colours ? "0 to " + std::to_string(colours - 1) : "it has none";
    c.refuse(4, "is neither GDTILED nor a colour of the palette (" + which + ")");
}

}  // namespace

// gd 2.3.3 fills a rectangle through gdImageSetPixel, one call a pixel (a
// small chart's bars are 14,000 of them, a seventh of its web request).
// Where that only stores the colour, the rectangle's rows within the image
// and its clipping rectangle are stored at once: the pixels gd would set.
void FilledRectangle(gdImagePtr im, int x1, int y1, int x2, int y2, int colour) {
    if (!OnlyStored(im, colour)) return gdImageFilledRectangle(im, x1, y1, x2, y2, colour);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int left = std::max({x1, 0, im->cx1}), right = std::min({x2, gdImageSX(im) - 1, im->cx2});
    int top = std::max({y1, 0, im->cy1}), bottom = std::min({y2, gdImageSY(im) - 1, im->cy2});
    for (int y = top; left <= right && y <= bottom; ++y) {
        if (gdImageTrueColor(im))
            std::fill(im->tpixels[y] + left, im->tpixels[y] + right + 1, colour);
        else
            std::fill(im->pixels[y] + left, im->pixels[y] + right + 1, (unsigned char)colour);
    }
}

// image, x1, y1, x2, y2, colour -> ""
int Box(Args<fn::GdImageLine> c, void (*draw)(gdImagePtr, int, int, int, int, int)) {
    gdImagePtr im = c.read<1>();
    int x1 = c.read<2>(), y1 = c.read<3>(), x2 = c.read<4>(), y2 = c.read<5>();
    int colour = c.read<6>();
    draw(im, x1, y1, x2, y2, colour);
    return c.empty();
}

// image, x stem, y stem, colour -> ""
int PolygonFromStems(Args<fn::GdImagePolygon> c, void (*draw)(gdImagePtr, gdPointPtr, int, int)) {
    gdImagePtr im = c.read<1>();
    std::vector<gdPoint> points = c.read<2>();
    if (draw == gdImageFilledPolygon) FillableEdges(c, points);
    int colour = c.read<4>();
    draw(im, points.data(), int(points.size()), colour);
    return c.empty();
}

// GdImageSetPixel(image, x, y, colour) -> ""
int ImageSetPixel(Args<fn::GdImageSetPixel> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    int colour = c.read<4>();
    gdImageSetPixel(im, x, y, colour);
    return c.empty();
}

// GdImageGetPixel(image, x, y) -> palette index, 0 outside the image
// (gd only compares the point with the image: any number will do).
int ImageGetPixel(Args<fn::GdImageGetPixel> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    return c.value(gdImageGetPixel(im, x, y));
}

// GdImageArc(image, cx, cy, width, height, start, end, colour) -> ""
int ImageArc(Args<fn::GdImageArc> c) {
    gdImagePtr im = c.read<1>();
    int cx = c.read<2>(), cy = c.read<3>();
    int width = c.read<4>(), height = c.read<5>();
    int start = c.read<6>(), end = c.read<7>();
    int colour = c.read<8>();
    gdImageArc(im, cx, cy, width, height, start, end, colour);
    return c.empty();
}

// GdImageFill(image, x, y, colour) -> ""
// A start point outside the image fills nothing (gd's tiled fill would
// write outside its buffers from there); any number will do for it. gd's flood fill marks no pixel
// as visited but by its new colour (only its tiled fill keeps a mask), so
// a styled or brushed fill, which may leave pixels as they were (a
// transparent element, no brush, a brush in the region's own colour),
// pushes and pops the same rows for ever: those colours are refused, and
// so are the palette's non-colours (ReadsBack).
int ImageFill(Args<fn::GdImageFill> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>();
    int colour = c.read<4>();
    if (colour == gdStyled || colour == gdBrushed || colour == gdStyledBrushed)
        c.refuse(4, "cannot fill: gd's fill would not end where it leaves pixels as they were");
    ReadsBack(c, im, colour);
    if (!gdImageBoundsSafe(im, x, y) || (colour == gdAntiAliased && AntiAliasedAlready(im, x, y)))
        return c.empty();
    int old = gdImageGetPixel(im, x, y);
    if (colour != gdTiled && colour != old &&
        !StaysInClip(im, x, y, [old](int pixel) { return pixel == old; }))
        c.refuse(0, OutOfClip);
    gdImageFill(im, x, y, colour);
    return c.empty();
}

// GdImageFillToBorder(image, x, y, border, colour) -> ""
int ImageFillToBorder(Args<fn::GdImageFillToBorder> c) {
    gdImagePtr im = c.read<1>();
    int x = c.read<2>(), y = c.read<3>(), border = c.read<4>();
    int colour = c.read<5>();
    int64_t stretches = Stretches(im, border, MaxFillStretches);
    if (stretches > MaxFillStretches)
        c.refuse(0, "more than " + std::to_string(MaxFillStretches) +
                        " stretches of pixels between borders; gd's fill would overflow the stack");
    // gd fills nothing with a special colour, or on a palette image with
    // a colour or border beyond the palette; else it starts on the image.
    bool fills = colour >= 0 && border >= 0 &&
                 (gdImageTrueColor(im) || std::max(colour, border) < gdImageColorsTotal(im));
    if (fills && !StaysInClip(im, std::clamp(x, 0, gdImageSX(im) - 1),
                              std::clamp(y, 0, gdImageSY(im) - 1),
                              [border](int pixel) { return pixel != border; }))
        c.refuse(0, OutOfClip);
    Fill fill{im, x, y, border, colour};
    size_t stack = size_t(stretches) * FillLevelBytes + (size_t(1) << 20);
    if (stretches <= MaxFillDepth) FillToBorder(&fill);
    else if (!FillOnStack(fill, stack))
        c.refuse(0, "no stack of " + std::to_string(stack) + " bytes could be had for the fill");
    return c.empty();
}
