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

// gd's ellipses multiply half the width by the square of half the height
// (and the other way round) in 64 bits: from half sizes of 2^21 on, that
// overflows.
constexpr int32_t MaxEllipse = 1 << 21;

// The anti-aliasing colour and the colour it does not blend with are
// plain colours: gd draws GDANTIALIASED in the anti-aliasing colour, so
// that colour as a keyword (GDANTIALIASED itself above all) would recurse
// for ever. On a palette image a palette index, on a true-colour image a
// packed colour.
int PlainColour(Call& c, int n, gdImagePtr im) {
    const RXSTRING& argument = c.arg(n);
    bool digit = argument.strptr && argument.strlength && unsigned(argument.strptr[0] - '0') <= 9;
    if (c.ok() && !digit && ParseColour(argument) < 0)
        c.fail(n, "is a colour keyword; anti-aliasing takes a plain colour");
    return c.number(n, im && !gdImageTrueColor(im) ? gdMaxColors - 1 : INT32_MAX);
}

const Keywords<int> ArcStyles = {
    {"GDPIE", gdPie},         {"GDARC", gdArc},       {"GDCHORD", gdChord},
    {"GDNOFILL", gdNoFill},   {"GDEDGED", gdEdged},
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

// An arc's style: a number, or keywords separated by blanks, whose flags
// add up ("GDCHORD GDNOFILL GDEDGED").
int ArcStyle(Call& c, int n) {
    std::string text = c.text(n);
    if (!c.ok()) return 0;
    if (!text.empty() && unsigned(text[0] - '0') <= 9) return c.number(n);
    int style = 0;
    for (size_t at = 0; at < text.size();) {
        if (Blank(text[at])) {
            ++at;
            continue;
        }
        size_t end = std::find_if(text.begin() + at, text.end(), Blank) - text.begin();
        RXSTRING word{end - at, &text[at]};
        const Keyword<int>* keyword = ArcStyles.match(word);
        if (!keyword) {
            c.fail(n, "is neither a number nor keywords GDPIE, GDARC, GDCHORD, GDNOFILL, GDEDGED");
            return 0;
        }
        style |= keyword->value;
        at = end;
    }
    return style;
}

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
int ImageSetThickness(Call& c) {
    gdImagePtr im = c.image(1);
    int32_t most = im ? int32_t(std::min<int64_t>(int64_t(gdImageSX(im)) + gdImageSY(im), MaxCoordinate)) : 0;
    int pixels = c.number(2);
    if (c.ok() && (pixels < 0 || pixels > most))
        c.refuse(2, "is more than the image's width and height together, " + std::to_string(most));
    if (!c.ok()) return c.reject();
    gdImageSetThickness(im, pixels);
    return c.empty();
}

// GdImageSetAntiAliased(image, colour) -> ""
int ImageSetAntiAliased(Call& c) {
    gdImagePtr im = c.image(1);
    int colour = PlainColour(c, 2, im);
    if (!c.ok()) return c.reject();
    gdImageSetAntiAliased(im, colour);
    return c.empty();
}

// GdImageSetAntiAliasedDontBlend(image, colour, dontBlend) -> ""
int ImageSetAntiAliasedDontBlend(Call& c) {
    gdImagePtr im = c.image(1);
    int colour = PlainColour(c, 2, im), dontBlend = PlainColour(c, 3, im);
    if (!c.ok()) return c.reject();
    gdImageSetAntiAliasedDontBlend(im, colour, dontBlend);
    return c.empty();
}

// image, cx, cy, width, height, colour -> ""
// A filled ellipse sets every pixel of its rows, on the image or off it.
int Ellipse(Call& c, void (*draw)(gdImagePtr, int, int, int, int, int)) {
    gdImagePtr im = c.image(1);
    int cx = c.coordinate(2), cy = c.coordinate(3);
    int width = c.number(4, MaxEllipse), height = c.number(5, MaxEllipse);
    int colour = c.colour(6);
    if (c.ok() && draw == gdImageFilledEllipse &&
        (int64_t(width) + 1) * (int64_t(height) + 1) > Budget(im))
        c.refuse(0, "a filled ellipse of " + std::to_string(width) + " x " + std::to_string(height) +
                        " is more than " + std::to_string(Budget(im)) +
                        " pixels for gd to visit on this image");
    if (!c.ok()) return c.reject();
    draw(im, cx, cy, width, height, colour);
    return c.empty();
}

// GdImageFilledArc(image, cx, cy, width, height, start, end, colour, style) -> ""
// gd fills an arc as a polygon, multiplying the width of each edge by its
// height in int; no edge is wider than the arc's width or taller than its
// height.
int ImageFilledArc(Call& c) {
    gdImagePtr im = c.image(1);
    int cx = c.coordinate(2), cy = c.coordinate(3);
    int width = c.number(4, MaxCoordinate), height = c.number(5, MaxCoordinate);
    int start = c.coordinate(6), end = c.coordinate(7);
    int colour = c.colour(8);
    int style = ArcStyle(c, 9);
    if (c.ok() && !(style & gdNoFill) && int64_t(width) * height > INT32_MAX)
        c.refuse(0, "a filled arc of " + std::to_string(width) + " x " + std::to_string(height) +
                        " is too large for gd to fill (width times height at most 2147483647)");
    if (!c.ok()) return c.reject();
    gdImageFilledArc(im, cx, cy, width, height, start, end, colour, style);
    return c.empty();
}

// GdImageDashedLine(image, x1, y1, x2, y2, colour) -> ""
int ImageDashedLine(Call& c) {
    gdImagePtr im = c.image(1);
    int x1 = c.coordinate(2), y1 = c.coordinate(3), x2 = c.coordinate(4), y2 = c.coordinate(5);
    int colour = c.colour(6);
    if (c.ok()) {
        double pixels = DashedLinePixels(im->thick, x1, y1, x2, y2);
        if (pixels == 0 || pixels > double(Budget(im)))
            c.refuse(0, "the dashed line is too long or its stroke too wide: gd would visit more "
                        "than " + std::to_string(Budget(im)) + " pixels on this image");
    }
    if (!c.ok()) return c.reject();
    gdImageDashedLine(im, x1, y1, x2, y2, colour);
    return c.empty();
}

// GdImageSetClip(image, x1, y1, x2, y2) -> ""; gd keeps the corners on the image.
int ImageSetClip(Call& c) {
    gdImagePtr im = c.image(1);
    int x1 = c.coordinate(2), y1 = c.coordinate(3), x2 = c.coordinate(4), y2 = c.coordinate(5);
    if (!c.ok()) return c.reject();
    gdImageSetClip(im, x1, y1, x2, y2);
    return c.empty();
}

// GdImageGetClip(image) -> "x1 y1 x2 y2"
int ImageGetClip(Call& c) {
    gdImagePtr im = c.image(1);
    if (!c.ok()) return c.reject();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gdImageGetClip(im, &x1, &y1, &x2, &y2);
    return c.text(std::to_string(x1) + ' ' + std::to_string(y1) + ' ' + std::to_string(x2) + ' ' +
                  std::to_string(y2));
}
