// Text: the five built-in fonts, 8-bit and 16-bit, across and up;
// TrueType text with its bounding rectangle; font cell sizes.
#include "functions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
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
    std::string text = c.text(9);
    int box[8] = {};  // what the stem gets when gd fills nothing
    const char* error = BeyondGd(size, angle, x, y);
    if (!error)
        error = gdImageStringTTF(im, box, colour, const_cast<char*>(fontFile.c_str()), size,
                                 angle, x, y, const_cast<char*>(text.c_str()));
    if (!SetBox(c, stem, box)) return c.reject();
    return c.text(error ? error : "");
}
