// Text: the five built-in fonts, 8-bit and 16-bit, across and up;
// TrueType text with its bounding rectangle, its fonts by file or by name;
// font cell sizes.
#include "functions.h"
#include "lazy.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Whether the TrueType functions take fontconfig's names for fonts
// (GdFTUseFontConfig): for the whole process, as gd's own switch is.
bool FontNames = false;

// gd's switch for one call: on while names are, but for a name of a file
// that can be read, which stays that file (a fontconfig pattern would take
// it for the name of a family). gd keeps its fonts by the name and not by
// the switch, so the cache of fonts is emptied when the switch changes.
class FontLookup {
public:
    explicit FontLookup(const std::string& font) {
        gdFTUseFontConfig(FontNames && access(font.c_str(), R_OK) != 0);
    }
    ~FontLookup() { gdFTUseFontConfig(0); }
};

void SetFontNames(bool names) {
    if (names != FontNames) gdFontCacheShutdown();
    FontNames = names;
}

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
int DrawString(Args<fn::GdImageString> c, StringDraw draw, bool up) {
    gdImagePtr im = c.read<1>();
    gdFontPtr font = c.read<2>();
    int x = c.read<3>(), y = c.read<4>();
    std::string text = c.read<5>();
    int colour = c.read<6>();
    text.resize(Placeable(im, font, x, y, up, text.size()));
    draw(im, font, x, y, reinterpret_cast<unsigned char*>(text.data()), colour);
    return c.empty();
}

// image, font, x, y, stem of 16-bit characters, colour -> ""
int DrawString16FromStem(Args<fn::GdImageString16> c, String16Draw draw, bool up) {
    gdImagePtr im = c.read<1>();
    gdFontPtr font = c.read<2>();
    int x = c.read<3>(), y = c.read<4>();
    std::vector<unsigned short> text = c.read<5>();
    int colour = c.read<6>();
    text[Placeable(im, font, x, y, up, text.size() - 1)] = 0;  // gd reads up to the first 0
    draw(im, font, x, y, text.data(), colour);
    return c.empty();
}

// Stores the bounding rectangle in stem.0 to stem.8, names as written.
void SetBox(Reply& c, const std::string& stem, const int box[8]) {
    std::vector<std::string> values;
    for (int i = 0; i < 8; ++i) values.push_back(std::to_string(box[i]));
    c.setStem(2, stem, values);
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

// gd's conversion of Shift_JIS text works in a buffer of BUFSIZ bytes and
// reads what it never wrote there when the text fills it.
constexpr size_t MaxShiftJis = BUFSIZ - 1;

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

// What GdImageStringTTF and GdImageStringFTEx share: the image, the stem,
// the colour, the font, the size, the angle and the point.
struct TextPlace {
    gdImagePtr im;
    int colour;
    std::string font;
    double size, angle;
    int x, y;
    std::string stem;
};

// Those arguments, read in the order of GdImageStringTTF's conversions.
template <typename Arguments>
TextPlace ReadPlace(Arguments& c) {
    TextPlace at;
    at.im = c.template read<1>();
    at.colour = c.template read<3>();
    at.font = c.template read<4>();
    at.size = c.template read<5>();
    at.angle = c.template read<6>();
    at.x = c.template read<7>();
    at.y = c.template read<8>();
    at.stem = c.template read<2>();
    return at;
}

// Draws or measures a TrueType text (gdImageStringTTF is gd's FTEx without
// options) and sets the rectangle in the stem -> gd's error text, or "".
int TrueType(Reply& c, const TextPlace& at, const std::string& text, gdFTStringExtra* options) {
    // gd draws a negative colour without anti-aliasing, as the colour it
    // negates; on a true-colour image it negates in int, where -2^31 has
    // no counterpart.
    if (at.im && gdImageTrueColor(at.im) && at.colour == INT_MIN)
        c.refuse(3, "is no colour that gd can draw text in on a true-colour image");
    int box[8] = {};  // what the stem gets when gd fills nothing
    const char* error = BeyondGd(at.size, at.angle, at.x, at.y);
    if (!error && options) error = LinesBeyondGd(text, at.size, *options);
    FontLookup lookup(at.font);
    if (!error)
        error = gdImageStringFTEx(at.im, box, at.colour, at.font.c_str(), at.size, at.angle, at.x,
                                  at.y, text.c_str(), options);
    SetBox(c, at.stem, box);
    return c.text(error ? error : "");
}

}  // namespace

// image, font, x, y, character, colour -> ""
int DrawChar(Args<fn::GdImageChar> c, void (*draw)(gdImagePtr, gdFontPtr, int, int, int, int)) {
    gdImagePtr im = c.read<1>();
    gdFontPtr font = c.read<2>();
    int x = c.read<3>(), y = c.read<4>();
    int code = c.read<5>();
    int colour = c.read<6>();
    draw(im, font, x, y, code, colour);
    return c.empty();
}

// font -> a cell size, or -1 for no font
int FontCell(Args<fn::GdFontGetHeight> c, int gdFont::*size) {
    gdFontPtr font = c.read<1>();
    return c.value(font ? font->*size : -1);
}

int ImageString(Args<fn::GdImageString> c) { return DrawString(c, gdImageString, false); }
int ImageStringUp(Args<fn::GdImageStringUp> c) { return DrawString(c, gdImageStringUp, true); }
int ImageString16(Args<fn::GdImageString16> c) { return DrawString16FromStem(c, gdImageString16, false); }
int ImageStringUp16(Args<fn::GdImageStringUp16> c) {
    return DrawString16FromStem(c, gdImageStringUp16, true);
}

// GdImageStringTTF(image or "", stem, colour, font file, size, angle, x, y, text)
//   -> gd's error text, or ""; the rectangle in stem.0 to stem.8
int ImageStringTTF(Args<fn::GdImageStringTTF> c) {
    TextPlace at = ReadPlace(c);
    return TrueType(c, at, c.read<9>(), nullptr);
}

// GdImageStringFTEx(image or "", stem, colour, font file, size, angle, x, y, text [, options])
//   -> gd's error text, or ""; the rectangle in stem.0 to stem.8
int ImageStringFTEx(Args<fn::GdImageStringFTEx> c) {
    TextPlace at = ReadPlace(c);
    std::string text = c.read<9>();
    gdFTStringExtra options = c.optional<10>(gdFTStringExtra{});
    if (options.flags & gdFTEX_CHARMAP && options.charmap == gdFTEX_Shift_JIS && text.size() > MaxShiftJis)
        c.refuse(9, "is more than " + std::to_string(MaxShiftJis) +
                        " bytes, which gd cannot convert from Shift_JIS");
    return TrueType(c, at, text, &options);
}

// GdImageStringFTCircle(image, cx, cy, radius, textRadius, fillPortion, font file,
//   size, top, bottom, colour) -> gd's error text, or ""
// gd blends the text, at its colour's alpha, into every pixel of a square
// of twice the radius around the centre, on the image or off it, which it
// makes supersampled: the radius is bounded by the drawing budget.
int ImageStringFTCircle(Args<fn::GdImageStringFTCircle> c) {
    gdImagePtr im = c.read<1>();
    if (!gdImageTrueColor(im))
        c.refuse(1, "is a palette image; gd draws text on a circle on true-colour images only");
    int cx = c.read<2>(), cy = c.read<3>();
    double radius = c.read<4>(), textRadius = c.read<5>(), fillPortion = c.read<6>();
    std::string fontFile = c.read<7>();
    double size = c.read<8>();
    std::string top = c.read<9>(), bottom = c.read<10>();
    int colour = c.read<11>();
    double most = std::sqrt(double(DrawingBudget(im)) / 16);
    if (!(radius >= 0 && radius <= most))
        c.refuse(4, "is not from 0 to " + std::to_string(int64_t(most)) +
                        " (gd visits 16 times the square of the radius)");
    if (!(textRadius >= 0 && textRadius <= radius)) c.refuse(5, "is not from 0 to the radius");
    if (!(fillPortion >= 0 && fillPortion <= 1)) c.refuse(6, "is not from 0 to 1");
    if (!(size >= 0 && size <= 65535)) c.refuse(8, "is not from 0 to 65535");
    if (radius == 0) return c.text("");  // gd would divide by it
    FontLookup lookup(fontFile);
    const char* error = nullptr;
    int side = CircleImageSide(fontFile, size, top, bottom, &error);
    if (error) return c.text(error);
    if (side > MaxCircleImage)
        c.refuse(8, "makes gd's circle take an image of " + std::to_string(side) + " x " +
                        std::to_string(side) + " pixels, more than " +
                        std::to_string(MaxCircleImage) + " x " + std::to_string(MaxCircleImage));
    error = gdImageStringFTCircle(im, cx, cy, radius, textRadius, fillPortion,
                                  const_cast<char*>(fontFile.c_str()), size,
                                  const_cast<char*>(top.c_str()),
                                  const_cast<char*>(bottom.c_str()), colour);
    return c.text(error ? error : "");
}

// GdFTUseFontConfig(flag) -> 1 when fonts can be named (fontconfig is
// there), else 0: with 1 every TrueType function takes a fontconfig
// pattern ("DejaVu Sans:bold") for its font from now on, with 0 a file
// again. Without fontconfig the switch stays off.
int FTUseFontConfig(Args<fn::GdFTUseFontConfig> c) {
    int flag = c.read<1>();
    bool named = gdFTUseFontConfig(0) && lazy::Fontconfig.available();
    SetFontNames(flag && named);
    return c.value(named);
}

void ResetFontNames() { SetFontNames(false); }
