// Text: the five built-in fonts, 8-bit and 16-bit, across and up;
// TrueType text with its bounding rectangle; font cell sizes.
#include "functions.h"

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using StringDraw = void (*)(gdImagePtr, gdFontPtr, int, int, unsigned char*, int);
using String16Draw = void (*)(gdImagePtr, gdFontPtr, int, int, unsigned short*, int);

// gd moves its pen one cell after every character, in int arithmetic that
// overflows near the int limits (x near 2^31, or y past 2^31, which wraps
// to a negative int). A character that starts right of the image, or for
// the Up forms above its top row, is never seen, nor is any after it, so
// the text is cut before the first such character: what is drawn stays
// gd's, and the pen never leaves int.
size_t Placeable(gdImagePtr im, gdFontPtr font, int x, int y, bool up, size_t length) {
    int64_t room = up ? int64_t(y) + 1
                      : std::min<int64_t>(gdImageSX(im), int64_t(INT_MAX) - font->w + 1) - x;
    if (room <= 0) return 0;
    return size_t(std::min<int64_t>(int64_t(length), (room + font->w - 1) / font->w));
}

// image, font, x, y, text, colour -> ""
int DrawString(Call& c, StringDraw draw, bool up) {
    gdImagePtr im = c.image(1);
    gdFontPtr font = c.font(2);
    int x = c.number(3, MaxCoordinate), y = c.number(4, MaxCoordinate);
    std::string text = c.text(5);
    int colour = c.colour(6);
    if (!c.ok()) return c.reject();
    text.resize(Placeable(im, font, x, y, up, text.size()));
    draw(im, font, x, y, reinterpret_cast<unsigned char*>(text.data()), colour);
    return c.empty();
}

// image, font, x, y, stem of 16-bit characters, colour -> ""
int DrawString16FromStem(Call& c, String16Draw draw, bool up) {
    gdImagePtr im = c.image(1);
    gdFontPtr font = c.font(2);
    int x = c.number(3, MaxCoordinate), y = c.number(4, MaxCoordinate);
    std::vector<unsigned short> text = c.chars16(5);
    int colour = c.colour(6);
    if (!c.ok()) return c.reject();
    text[Placeable(im, font, x, y, up, text.size() - 1)] = 0;  // gd reads up to the first 0
    draw(im, font, x, y, text.data(), colour);
    return c.empty();
}

// Stores the bounding rectangle in stem.0 to stem.8, names as written.
bool SetBox(Call& c, const std::string& stem, const int box[8]) {
    std::vector<std::string> values;
    for (int i = 0; i < 8; ++i) values.push_back(std::to_string(box[i]));
    return c.setStem(2, stem, values);
}

// gd turns the point size into FreeType's 26.6 fixed point (a long) and the
// angle into a 16.16 rotation matrix, and adds the glyphs' offsets to the
// basepoint in int. A size or angle that is no finite number (strtod reads
// 1e999 as infinity) or too large for the long, or a basepoint within the
// text's reach of the int limits, overflows inside gd; such a call is
// answered as a failed drawing instead, with this text. 2^30 pixels leave
// room for texts of many thousand characters at the largest size that
// FreeType sets (some 10^4 pixels a glyph).
const char* BeyondGd(double size, double angle, int x, int y) {
    constexpr int reach = 1 << 30;
    if (!std::isfinite(angle) || !(std::fabs(size) < 0x1p56))
        return "Point size or angle out of range";
    if (x < -reach || x > reach || y < -reach || y > reach) return "Basepoint out of range";
    return nullptr;
}

const Keywords<int> Charmaps = {
    {"GDFTEXUNICODE", gdFTEX_Unicode},
    {"GDFTEXSHIFTJIS", gdFTEX_Shift_JIS},
    {"GDFTEXBIG5", gdFTEX_Big5},
    {"GDFTEXADOBECUSTOM", gdFTEX_Adobe_Custom},
};

// gd's conversion of Shift_JIS text works in a buffer of BUFSIZ bytes and
// reads what it never wrote there when the text fills it.
constexpr size_t MaxShiftJis = BUFSIZ - 1;

// An option of GdImageStringFTEx's stem, as an unsigned number up to most;
// fails the call when it is set to anything else.
bool Option(Call& c, int n, const char* tail, int32_t most, int* value) {
    std::optional<std::string> text = c.tail(n, tail);
    if (!text) return false;
    RXSTRING argument{text->size(), text->data()};
    int32_t number = 0;
    if (ParseUnsigned(&argument, &number) != 0 || number < 0 || number > most)
        c.fail(n, "has " + std::string(tail) + " \"" + *text + "\", which is not a number from 0 to " +
                      std::to_string(most));
    *value = number;
    return c.ok();
}

// The options of GdImageStringFTEx from the stem's tails; none set, none given.
gdFTStringExtra Options(Call& c, int n) {
    gdFTStringExtra options{};
    if (c.omitted(n) || !c.ok()) return options;
    std::string stem = c.text(n);
    if (stem.empty() || stem.back() != '.') {
        c.fail(n, "is not a stem (a name ending in a period)");
        return options;
    }
    if (std::optional<std::string> spacing = c.tail(n, "LINESPACING")) {
        options.flags |= gdFTEX_LINESPACE;
        options.linespacing = ParseReal(*spacing);
        if (!std::isfinite(options.linespacing))
            c.fail(n, "has LINESPACING \"" + *spacing + "\", which is too large a number");
    }
    if (std::optional<std::string> charmap = c.tail(n, "CHARMAP")) {
        RXSTRING word{charmap->size(), charmap->data()};
        const Keyword<int>* keyword = Charmaps.match(word);
        if (!keyword && c.ok())
            c.fail(n, "has CHARMAP \"" + *charmap +
                          "\", which is not one of GDFTEXUNICODE, GDFTEXSHIFTJIS, GDFTEXBIG5 or "
                          "GDFTEXADOBECUSTOM");
        options.flags |= gdFTEX_CHARMAP;
        options.charmap = keyword ? keyword->value : 0;
    }
    // One flag for both resolutions: one not set is gd's default.
    options.hdpi = options.vdpi = GD_RESOLUTION;
    bool h = Option(c, n, "HDPI", 65535, &options.hdpi);
    bool v = Option(c, n, "VDPI", 65535, &options.vdpi);
    if (h || v) options.flags |= gdFTEX_RESOLUTION;
    int kerning = 1;
    if (Option(c, n, "KERNING", INT32_MAX, &kerning) && kerning == 0)
        options.flags |= gdFTEX_DISABLE_KERNING;
    return options;
}

// gd moves the pen down by the line spacing times the size at every
// newline, in FreeType's 26.6 fixed point, and turns the result to int
// pixels: the text's lines must stay within the basepoint's reach.
const char* LinesBeyondGd(const std::string& text, double size, const gdFTStringExtra& options) {
    double spacing = options.flags & gdFTEX_LINESPACE ? options.linespacing : 1.05;
    double lines = double(std::count(text.begin(), text.end(), '\n'));
    double reach = std::fabs(spacing * size) * lines * std::max(options.vdpi, GD_RESOLUTION) / 72;
    return reach < double(1 << 29) ? nullptr : "Line spacing out of range";
}

// gd draws text on a circle at four times the point size into a
// true-colour image as wide as both texts side by side, and at least ten
// times as tall as they are, squared; past 4096 x 4096 pixels it is refused.
constexpr double CircleMagnification = 4;
constexpr int MaxCircleImage = 4096;

// The side of that square image, as gd works it out from the texts'
// bounding rectangles (gd's own measuring calls), or 0 with gd's error.
int CircleImageSide(const std::string& font, double size, const std::string& top,
                    const std::string& bottom, const char** error) {
    int widths[2], heights[2];
    const std::string* texts[2] = {&bottom, &top};
    for (int i = 0; i < 2; ++i) {
        int box[8] = {};
        *error = gdImageStringFT(nullptr, box, 0, const_cast<char*>(font.c_str()),
                                 size * CircleMagnification, 0, 0, 0,
                                 const_cast<char*>(texts[i]->c_str()));
        if (*error) return 0;
        widths[i] = std::max({box[0], box[2], box[4], box[6]}) -
                    std::min({box[0], box[2], box[4], box[6]}) + 6;
        heights[i] = std::max({box[1], box[3], box[5], box[7]}) -
                     std::min({box[1], box[3], box[5], box[7]}) + 6;
    }
    int64_t width = int64_t(std::max(widths[0], widths[1])) * 2 + 4;
    int64_t height = std::max(heights[0], heights[1]);
    return int(std::min<int64_t>(std::max(width, height * 10), INT32_MAX));
}

// Draws or measures a TrueType text (gdImageStringTTF is gd's FTEx without
// options) and sets the rectangle in the stem -> gd's error text, or "".
int TrueType(Call& c, gdImagePtr im, int colour, const std::string& font, double size,
             double angle, int x, int y, const std::string& stem, const std::string& text,
             gdFTStringExtra* options) {
    int box[8] = {};  // what the stem gets when gd fills nothing
    const char* error = BeyondGd(size, angle, x, y);
    if (!error && options) error = LinesBeyondGd(text, size, *options);
    if (!error)
        error = gdImageStringFTEx(im, box, colour, font.c_str(), size, angle, x, y, text.c_str(),
                                  options);
    if (!SetBox(c, stem, box)) return c.reject();
    return c.text(error ? error : "");
}

}  // namespace

// image, font, x, y, character, colour -> ""
int DrawChar(Call& c, void (*draw)(gdImagePtr, gdFontPtr, int, int, int, int)) {
    gdImagePtr im = c.image(1);
    gdFontPtr font = c.font(2);
    int x = c.number(3, MaxCoordinate), y = c.number(4, MaxCoordinate);
    int code = static_cast<unsigned char>(c.text(5)[0]);  // "" gives its terminator, 0
    int colour = c.colour(6);
    if (!c.ok()) return c.reject();
    draw(im, font, x, y, code, colour);
    return c.empty();
}

// font -> a cell size, or -1 for no font
int FontCell(Call& c, int gdFont::*size) {
    gdFontPtr font = ParseFont(c.arg(1));
    return c.value(font ? font->*size : -1);
}

int ImageString(Call& c) { return DrawString(c, gdImageString, false); }
int ImageStringUp(Call& c) { return DrawString(c, gdImageStringUp, true); }
int ImageString16(Call& c) { return DrawString16FromStem(c, gdImageString16, false); }
int ImageStringUp16(Call& c) { return DrawString16FromStem(c, gdImageStringUp16, true); }

// GdImageStringTTF(image or "", stem, colour, font file, size, angle, x, y, text)
//   -> gd's error text, or ""; the rectangle in stem.0 to stem.8
int ImageStringTTF(Call& c) {
    bool measureOnly = c.omitted(1) || c.arg(1).strlength == 0;
    gdImagePtr im = measureOnly ? nullptr : c.image(1);
    int colour = c.colour(3);
    std::string fontFile = c.text(4);
    double size = c.real(5), angle = c.real(6);
    int x = c.number(7), y = c.number(8);
    // gd draws a negative colour without anti-aliasing, as the colour it
    // negates; on a true-colour image it negates in int, where -2^31 has
    // no counterpart.
    if (c.ok() && im && gdImageTrueColor(im) && colour == INT_MIN)
        c.refuse(3, "is no colour that gd can draw text in on a true-colour image");
    if (!c.ok()) return c.reject();
    std::string stem = c.text(2);
    if (stem.empty() || stem.back() != '.') {
        c.refuse(2, "is not a stem", "Argument 2 is not a stem. Must end in '.'");
        return c.reject();
    }
    return TrueType(c, im, colour, fontFile, size, angle, x, y, stem, c.text(9), nullptr);
}

// GdImageStringFTEx(image or "", stem, colour, font file, size, angle, x, y, text [, options])
//   -> gd's error text, or ""; the rectangle in stem.0 to stem.8
int ImageStringFTEx(Call& c) {
    bool measureOnly = c.omitted(1) || c.arg(1).strlength == 0;
    gdImagePtr im = measureOnly ? nullptr : c.image(1);
    int colour = c.colour(3);
    std::string fontFile = c.text(4);
    double size = c.real(5), angle = c.real(6);
    int x = c.coordinate(7), y = c.coordinate(8);
    std::string stem = c.text(2);
    if (c.ok() && (stem.empty() || stem.back() != '.')) c.fail(2, "is not a stem (a name ending in a period)");
    std::string text = c.text(9);
    gdFTStringExtra options = Options(c, 10);
    if (c.ok() && options.flags & gdFTEX_CHARMAP && options.charmap == gdFTEX_Shift_JIS &&
        text.size() > MaxShiftJis)
        c.refuse(9, "is more than " + std::to_string(MaxShiftJis) +
                        " bytes, which gd cannot convert from Shift_JIS");
    if (!c.ok()) return c.reject();
    return TrueType(c, im, colour, fontFile, size, angle, x, y, stem, text, &options);
}

// GdImageStringFTCircle(image, cx, cy, radius, textRadius, fillPortion, font file,
//   size, top, bottom, colour) -> gd's error text, or ""
// gd blends the text, at its colour's alpha, into every pixel of a square
// of twice the radius around the centre, on the image or off it, which it
// makes supersampled: the radius is bounded by the drawing budget.
int ImageStringFTCircle(Call& c) {
    gdImagePtr im = c.image(1);
    if (c.ok() && !gdImageTrueColor(im))
        c.refuse(1, "is a palette image; gd draws text on a circle on true-colour images only");
    int cx = c.coordinate(2), cy = c.coordinate(3);
    double radius = c.finite(4), textRadius = c.finite(5), fillPortion = c.finite(6);
    std::string fontFile = c.text(7);
    double size = c.finite(8);
    std::string top = c.text(9), bottom = c.text(10);
    const RXSTRING& colourArgument = c.arg(11);
    if (c.ok() && !(colourArgument.strptr && colourArgument.strlength &&
                    unsigned(colourArgument.strptr[0] - '0') <= 9) &&
        ParseColour(colourArgument) < 0)
        c.fail(11, "is a colour keyword; gd draws text on a circle in a plain colour");
    int colour = c.number(11, INT32_MAX);
    double most = c.ok() ? std::sqrt(double(DrawingBudget(im)) / 16) : 0;
    if (c.ok() && !(radius >= 0 && radius <= most))
        c.refuse(4, "is not from 0 to " + std::to_string(int64_t(most)) +
                        " (gd visits 16 times the square of the radius)");
    if (c.ok() && !(textRadius >= 0 && textRadius <= radius))
        c.refuse(5, "is not from 0 to the radius");
    if (c.ok() && !(fillPortion >= 0 && fillPortion <= 1)) c.refuse(6, "is not from 0 to 1");
    if (c.ok() && !(size >= 0 && size <= 65535)) c.refuse(8, "is not from 0 to 65535");
    if (!c.ok()) return c.reject();
    if (radius == 0) return c.text("");  // gd would divide by it
    const char* error = nullptr;
    int side = CircleImageSide(fontFile, size, top, bottom, &error);
    if (error) return c.text(error);
    if (side > MaxCircleImage) {
        c.refuse(8, "makes gd's circle take an image of " + std::to_string(side) + " x " +
                        std::to_string(side) + " pixels, more than " +
                        std::to_string(MaxCircleImage) + " x " + std::to_string(MaxCircleImage));
        return c.reject();
    }
    error = gdImageStringFTCircle(im, cx, cy, radius, textRadius, fillPortion,
                                  const_cast<char*>(fontFile.c_str()), size,
                                  const_cast<char*>(top.c_str()),
                                  const_cast<char*>(bottom.c_str()), colour);
    return c.text(error ? error : "");
}
