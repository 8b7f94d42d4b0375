#include "call.h"

#include "images.h"

#include <gdfontg.h>
#include <gdfontl.h>
#include <gdfontmb.h>
#include <gdfonts.h>
#include <gdfontt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

template <typename Value>
struct Keyword {
    const char* word;
    Value value;
};

// First keyword, in table order, of which the argument is a leading part.
// Programs repeat their keywords, so the last argument that matched is
// remembered with its row (per table).
template <typename Value, size_t N>
const Keyword<Value>* Match(const Keyword<Value> (&table)[N], const RXSTRING& argument) {
    int32_t length = argument.strptr ? int32_t(argument.strlength) : 0;
    if (length < 0) return nullptr;  // longer than any keyword
    static char lastText[24];
    static int32_t lastLength = -1;
    static const Keyword<Value>* lastRow = nullptr;
    if (length == lastLength && (length == 0 || memcmp(argument.strptr, lastText, size_t(length)) == 0))
        return lastRow;
    for (const Keyword<Value>& row : table) {
        if (CompareNoCase(argument.strptr, row.word, length) != 0) continue;
        if (size_t(length) <= sizeof lastText) {
            if (length) memcpy(lastText, argument.strptr, size_t(length));
            lastLength = length;
            lastRow = &row;
        }
        return &row;
    }
    return nullptr;
}

const Keyword<int> Colours[] = {
    {"GDSTYLED", gdStyled},   {"GDBRUSHED", gdBrushed},         {"GDBSTYLEDBRUSH", gdStyledBrushed},
    {"GDTILED", gdTiled},     {"GDTRANSPARENT", gdTransparent},
};

const Keyword<gdFontPtr (*)()> Fonts[] = {
    {"GDFONTLARGE", gdFontGetLarge},           {"GDFONTTINY", gdFontGetTiny},
    {"GDFONTSMALL", gdFontGetSmall},           {"GDFONTMEDIUMBOLD", gdFontGetMediumBold},
    {"GDFONTGIANT", gdFontGetGiant},
};

const Keyword<int> Gd2Formats[] = {{"GD2RAW", GD2_FMT_RAW}, {"GD2COMPRESSED", GD2_FMT_COMPRESSED}};

// A stem name as the program wrote it, for composing element names.
std::string StemName(const RXSTRING& argument) {
    // The name ends at the first NUL, and a null string gives an empty name.
    if (!argument.strptr) return {};
    return std::string(argument.strptr, strnlen(argument.strptr, argument.strlength));
}

// More than nine significant digits: past every handle, a number that
// would wrap round modulo 2^32 to a live one.
bool PastHandles(const RXSTRING& text) {
    if (text.strlength <= 9 || !text.strptr) return false;
    const char* start = text.strptr;
    const char* end = start + text.strlength;
    return end - std::find_if(start, end, [](char digit) { return digit != '0'; }) > 9;
}

}  // namespace

int ParseColour(const RXSTRING& argument) {
    // Every keyword begins with G, so an argument that begins with a digit
    // is an index (or nothing), and most colour arguments are indexes.
    bool digit = argument.strptr && argument.strlength && unsigned(argument.strptr[0] - '0') <= 9;
    if (const Keyword<int>* keyword = digit ? nullptr : Match(Colours, argument))
        return keyword->value;
    int32_t index = 0;
    return ParseUnsigned(&argument, &index) == 0 ? index : 0;
}

gdFontPtr ParseFont(const RXSTRING& argument) {
    const Keyword<gdFontPtr (*)()>* keyword = Match(Fonts, argument);
    return keyword ? keyword->value() : nullptr;
}

int ParseGd2Format(const RXSTRING& argument) {
    if (const Keyword<int>* keyword = Match(Gd2Formats, argument)) return keyword->value;
    int32_t format = 0;
    return ParseUnsigned(&argument, &format) == 0 ? format : 0;
}

// ---------------------------------------------------------------------------
// Readers

int Call::paletteIndex(int n) {
    int32_t index = number(n);
    if (ok() && (index < 0 || index >= gdMaxColors)) {
        fprintf(stderr, "%s: argument %d: palette index %s is outside 0 to %d\n", function_, n,
                text(n).c_str(), gdMaxColors - 1);
        fail();
    }
    return index;
}

int32_t Call::signedNumber(int n) {
    int32_t value = 0;
    if (ok() && ParseSigned(&arg(n), &value) != 0) fail();
    return value;
}

gdImagePtr Call::image(int n, uint32_t* handle) {
    int32_t number = this->number(n);
    if (!ok()) return nullptr;
    const RXSTRING& text = arg(n);
    gdImagePtr im = PastHandles(text) ? nullptr : images::Find(number);
    if (!im) {
        fprintf(stderr, "%s: argument %d: no image has the handle \"%.*s\"\n", function_, n,
                int(text.strlength < 60 ? text.strlength : 60), text.strptr ? text.strptr : "");
        fail();
    } else if (handle) {
        *handle = uint32_t(number);
    }
    return im;
}

uint32_t Call::handle(int n) {
    // Stays 0 when image() fails, so 0 stands for no handle.
    uint32_t live = 0;
    image(n, &live);
    return live;
}

gdFontPtr Call::font(int n) {
    if (!ok()) return nullptr;
    gdFontPtr font = ParseFont(arg(n));
    if (!font) {
        fprintf(stderr, "Invalid font name: %s\n", text(n).c_str());
        fail();
    }
    return font;
}

std::string Call::text(int n) const { return StemName(arg(n)); }

// strtod's reading of a decimal number, without the hexadecimal, infinity
// and NaN forms it also takes, and whatever the locale's decimal point:
// blanks, the longest leading sign, digits, point, digits and exponent that
// form a number, or 0. Too large a number is infinite, as strtod makes it.
double Call::real(int n) const {
    std::string text = this->text(n);
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* first = p;
    auto skipDigits = [](const char* q) {
        while (*q >= '0' && *q <= '9') ++q;
        return q;
    };
    p = skipDigits(p);
    bool digits = p != first;
    if (*p == '.') {
        const char* fraction = p + 1;
        p = skipDigits(fraction);
        digits = digits || p != fraction;
    }
    if (!digits) return 0;
    bool tiny = false;  // a negative exponent: out of range means 0
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        tiny = *exponent == '-';
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (*exponent >= '0' && *exponent <= '9') p = skipDigits(exponent);
    }
    double value = 0;
    if (std::from_chars(first, p, value).ec == std::errc::result_out_of_range)
        value = tiny ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

File Call::open(int n, const char* mode) const {
    std::string name = text(n);
    // An empty name gives an empty File without asking fopen.
    return File(name.empty() ? nullptr : fopen(name.c_str(), mode));
}

int Call::created(gdImagePtr image) { return RxReturnPointer(result_, images::Add(image)); }

// ---------------------------------------------------------------------------
// Stems

bool Call::stemCount(const std::string& stem, int32_t* count) {
    if (GetRexxVariableNumber(stem.c_str(), count, 0)) return true;
    fprintf(stderr, "Stem: %s invalid\n", stem.c_str());
    fail();
    return false;
}

// The array is grown as elements are read, so a huge count costs nothing
// until its elements exist; only a size that cannot be represented fails here.
bool Call::stemSize(int32_t count, size_t elementSize, size_t extra, const char* what) {
    if (count >= 0 && size_t(count) + extra <= SIZE_MAX / elementSize) return true;
    fprintf(stderr, "Error allocating temporary memory for %d %s\n", count, what);
    fail();
    return false;
}

namespace {

bool ElementNumber(Call& c, const std::string& stem, int32_t index, int32_t* value) {
    if (GetRexxVariableNumber(stem.c_str(), value, index)) return true;
    fprintf(stderr, "Variable: %s%d invalid\n", stem.c_str(), index);
    c.fail();
    return false;
}

}  // namespace

std::vector<gdPoint> Call::points(int xStem, int yStem) {
    std::vector<gdPoint> points;
    if (!ok()) return points;
    std::string xs = StemName(arg(xStem)), ys = StemName(arg(yStem));
    int32_t xCount = 0, yCount = 0;
    if (!stemCount(xs, &xCount) || !stemCount(ys, &yCount)) return points;
    if (xCount != yCount) {
        fprintf(stderr, "Value of %s0 (%d) and %s0 (%d) MUST be the same\n", xs.c_str(), xCount,
                ys.c_str(), yCount);
        fail();
        return points;
    }
    if (!stemSize(xCount, sizeof(gdPoint), 0, "gdPoint structs")) return points;
    for (int32_t i = 1; i <= xCount; ++i) {
        gdPoint point{};
        if (!ElementNumber(*this, xs, i, &point.x) || !ElementNumber(*this, ys, i, &point.y))
            return {};
        points.push_back(point);
    }
    return points;
}

std::vector<int> Call::colours(int stem) {
    std::vector<int> colours;
    if (!ok()) return colours;
    std::string name = StemName(arg(stem));
    int32_t count = 0;
    if (!stemCount(name, &count) || !stemSize(count, sizeof(int), 0, "colors"))
        return colours;
    for (int32_t i = 1; i <= count; ++i) {
        RXSTRING element{};
        if (!GetRexxVariable(name.c_str(), &element, i)) {
            fprintf(stderr, "Variable: %s%d invalid\n", name.c_str(), i);
            fail();
            return {};
        }
        std::unique_ptr<char, decltype(&free)> copy(element.strptr, free);
        colours.push_back(ParseColour(element));
    }
    return colours;
}

std::vector<unsigned short> Call::chars16(int stem) {
    std::vector<unsigned short> chars;
    if (!ok()) return chars;
    std::string name = StemName(arg(stem));
    int32_t count = 0;
    if (!stemCount(name, &count) ||
        !stemSize(count, sizeof(unsigned short), 1, "unsigned shorts"))
        return chars;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t value = 0;
        if (!ElementNumber(*this, name, i, &value)) return {};
        chars.push_back(static_cast<unsigned short>(value));
    }
    chars.push_back(0);
    return chars;
}

int ImageNumber(Call& c, int (*read)(gdImagePtr)) {
    gdImagePtr im = c.image(1);
    // Must come before read(), which would otherwise be handed a null image.
    if (!c.ok()) return c.reject();
    return c.value(read(im));
}
