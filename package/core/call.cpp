#include "call.h"

#include "arguments.h"
#include "budget.h"
#include "copies.h"
#include "images.h"
#include "kinds.h"
#include "table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <syslog.h>

namespace {

// An argument as text: up to its first NUL ("" when omitted); a stem's
// name as the program wrote it, for composing element names.
std::string TextOf(const RXSTRING& argument) {
    if (!argument.strptr) return {};
    return std::string(argument.strptr, strnlen(argument.strptr, argument.strlength));
}

// More than nine significant digits (after a sign): past every handle, a
// number that would wrap round modulo 2^32 to a live one.
bool PastHandles(const RXSTRING& text) {
    if (text.strlength <= 9 || !text.strptr) return false;
    const char* start = text.strptr;
    const char* end = start + text.strlength;
    if (*start == '-' || *start == '+') ++start;
    return end - std::find_if(start, end, [](char digit) { return digit != '0'; }) > 9;
}

}  // namespace

int ParseColour(const RXSTRING& argument) {
    // Every keyword begins with G, so an argument that begins with a digit
    // is an index (or nothing), and most colour arguments are indexes.
    if (const Keyword<int>* keyword = StartsWithDigit(argument) ? nullptr : Colours.match(argument))
        return keyword->value;
    int32_t index = 0;
    return ParseUnsigned(&argument, &index) == 0 ? index : 0;
}

bool IsColour(const RXSTRING& argument) {
    int32_t number = 0;
    return (!StartsWithDigit(argument) && Colours.match(argument)) ||
           ParseUnsigned(&argument, &number) == 0;
}

gdFontPtr ParseFont(const RXSTRING& argument) {
    const Keyword<gdFontPtr (*)()>* keyword = Fonts.match(argument);
    return keyword ? keyword->value() : nullptr;
}

int ParseGd2Format(const RXSTRING& argument) {
    if (const Keyword<int>* keyword = Gd2Formats.match(argument)) return keyword->value;
    int32_t format = 0;
    return ParseUnsigned(&argument, &format) == 0 ? format : 0;
}

// ---------------------------------------------------------------------------
// The error reporter

namespace {

// KORVID_EXPLAIN, read at every rejection, so that a program can set it
// for a stretch.
bool Explaining() {
    const char* setting = getenv("KORVID_EXPLAIN");
    return setting && *setting && strcmp(setting, "0") != 0;
}

// An argument's value as a message shows it: up to its first NUL, at most
// 60 characters.
std::string Shown(const RXSTRING& argument) {
    if (!argument.strptr) return {};
    size_t length = strnlen(argument.strptr, argument.strlength);
    return std::string(argument.strptr, length < 60 ? length : 60) + (length > 60 ? "..." : "");
}


}  // namespace


namespace {

// gd's own words for its priorities (gd_errors.h: syslog's levels).
const char* GdKind(int priority) {
    switch (priority) {
    case LOG_ERR: return "GD Error: ";
    case LOG_WARNING: return "GD Warning: ";
    case LOG_NOTICE: return "GD Notice: ";
    case LOG_INFO: return "GD Info: ";
    case LOG_DEBUG: return "GD Debug: ";
    }
    return "";
}

}  // namespace

namespace {

uint64_t warnings = 0;

}  // namespace

uint64_t GdWarnings() { return warnings; }

// Called from inside gd: nothing here allocates or throws.
void GdMessage(int priority, const char* format, va_list args) {
    if (priority == LOG_WARNING) ++warnings;
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    // The function whose call the runtime opened last: gd speaks only
    // from within a call.
    const Row* row = FindFunction(OpenedFunction());
    const char* name = row ? row->name : "";
    for (const char* line = text; *line;) {
        int length = int(strcspn(line, "\n"));
        if (length)
            fprintf(stderr, "%s%s%s%.*s\n", name, *name ? ": " : "", GdKind(priority), length, line);
        line += length + (line[length] == '\n');
    }
    fflush(stderr);
}

const char* Call::function() const { return row_.name; }

void Call::note(int n, Why why) {
    failed_ = true;
    failedArgument_ = n;
    why_ = why;
    if (throwing_) throw Rejected{};
}

void Call::say(int n, const std::string& reason, const std::string& message, bool always) {
    if (failed_) return;
    said_.reset(new Said{reason, message, always});
    note(n, Why::Said);
}

void Call::fail(int n, const std::string& reason) { say(n, reason, "", !row_.quiet); }
void Call::refuse(int n, const std::string& reason) { say(n, reason, "", true); }
void Call::refuse(int n, const std::string& reason, const std::string& message) {
    say(n, reason, message, true);
}

void Call::report() {
    std::string reason = "is not an unsigned number";
    std::string message;
    bool always = !row_.quiet;
    if (why_ == Why::Above) reason = "is more than " + std::to_string(bound_);
    if (why_ == Why::NoImage) reason = "is the handle of no image", always = true;
    if (why_ == Why::Said && said_) reason = said_->reason, message = said_->message, always = said_->always;
    if (reported_) return;
    reported_ = true;
    // A function of the 1.8 interface keeps its own message; a gd 2
    // function always writes the usual line instead.
    bool gd18 = row_.quiet;
    if (!message.empty() && gd18) fprintf(stderr, "%s\n", message.c_str());
    if (gd18 && (!always || !message.empty()) && !Explaining()) return;
    line(failedArgument_, reason);
}

void Call::line(int n, const std::string& reason) const {
    if (n <= 0 || unsigned(n) > count_) {
        fprintf(stderr, "%s: %s\n", row_.name, reason.c_str());
        return;
    }
    std::string name(signature::Nth(row_.signature, n).name);
    if (!name.empty()) name += ' ';
    fprintf(stderr, "%s: argument %d: %s\"%s\" %s\n", row_.name, n, name.c_str(),
            omitted(n) ? "" : Shown(arg(n)).c_str(), reason.c_str());
}

void Call::remark(int n, const std::string& reason) const {
    if (Explaining()) line(n, reason);
}

namespace {

// A number in the exponential form that REXX gives a result of more
// digits than NUMERIC DIGITS: digits, a fraction, E, a sign and digits
// ("1.09045350E+9").
bool Exponential(const std::string& text) {
    size_t at = 0;
    auto digits = [&] {
        size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at > from;
    };
    if (!digits()) return false;
    if (at < text.size() && text[at] == '.' && (++at, !digits())) return false;
    if (at + 1 >= text.size() || text[at] != 'E' || (text[at + 1] != '+' && text[at + 1] != '-'))
        return false;
    at += 2;
    return digits() && at == text.size();
}

}  // namespace

// The functions of gd's 1.8 interface take such a text as colour 0, as
// they always have; the others refuse it. A packed colour that REXX
// rounded is the likely cause of a number in exponential form.
void Call::noColour(int n, const std::string& which, const RXSTRING& text) {
    std::string reason = which + "is neither a colour keyword nor an unsigned number";
    if (row_.quiet) reason += ": taken as colour 0";
    if (Exponential(TextOf(text)))
        reason += " (REXX rounded it to NUMERIC DIGITS: use GdTrueColorAlpha, or NUMERIC DIGITS 10)";
    if (row_.quiet) remark(n, reason);
    else fail(n, reason);
}

int Miscounted(const Row& row, unsigned long count) {
    if (row.quiet && !Explaining()) return 1;
    const signature::Counts& counts = row.counts;
    std::string takes = std::to_string(counts.minimum);
    if (counts.unlimited) takes += " or more";
    else if (counts.maximum != counts.minimum) takes += " to " + std::to_string(counts.maximum);
    fprintf(stderr, "%s: %lu argument%s given; it takes %s\n", row.name, count,
            count == 1 ? "" : "s", takes.c_str());
    return 1;
}

// ---------------------------------------------------------------------------
// Readers

int Call::paletteIndex(int n) {
    int32_t index = number(n);
    if (ok() && (index < 0 || index >= gdMaxColors))
        refuse(n, "is outside the palette's 0 to " + std::to_string(gdMaxColors - 1));
    return index;
}

int32_t Call::colourOf(int n, gdImagePtr im) {
    if (!ok() || !gdImageTrueColor(im)) return paletteIndex(n);
    int32_t colour = number(n);
    if (ok() && colour < 0) refuse(n, "is outside the packed colours' 0 to 2147483647");
    return colour;
}

int32_t Call::signedNumber(int n) {
    int32_t value = 0;
    if (ok() && ParseSigned(&arg(n), &value) != 0) fail(n, "is not a number");
    return value;
}

gdImagePtr Call::image(int n, uint32_t* handle) {
    int32_t number = this->number(n);
    if (!ok()) return nullptr;
    gdImagePtr im = PastHandles(arg(n)) ? nullptr : images::Find(uint32_t(number));
    if (!im) noImage(n);
    else if (handle) *handle = uint32_t(number);
    return im;
}

namespace {

// A number that ParseSigned took, without its wrapping round modulo 2^32
// (held at 2^40 and beyond).
int64_t Unwrapped(const RXSTRING& text) {
    int64_t value = 0;
    bool negative = false;
    for (size_t i = 0; text.strptr && i < text.strlength; ++i) {
        if (text.strptr[i] == '-') negative = true;
        if (text.strptr[i] >= '0' && text.strptr[i] <= '9')
            value = std::min<int64_t>(value * 10 + (text.strptr[i] - '0'), int64_t(1) << 40);
    }
    return negative ? -value : value;
}

}  // namespace

int32_t Call::signedNumber(int n, int32_t least, int32_t most) {
    int32_t value = signedNumber(n);
    int64_t unwrapped = ok() ? Unwrapped(arg(n)) : 0;
    if (ok() && (unwrapped < least || unwrapped > most))
        fail(n, "is not a number from " + std::to_string(least) + " to " + std::to_string(most));
    return value;
}

int32_t Call::coordinate(int n) { return signedNumber(n, -MaxCoordinate, MaxCoordinate); }

std::string Call::keywordList(const char* const* words, size_t n) const {
    std::string list;
    for (size_t i = 0; i < n; ++i) list += std::string(i ? (i + 1 == n ? " or " : ", ") : "") + words[i];
    return list;
}

uint32_t Call::handle(int n) {
    uint32_t live = 0;
    image(n, &live);
    return live;
}

gdFontPtr Call::font(int n) {
    if (!ok()) return nullptr;
    gdFontPtr font = ParseFont(arg(n));
    if (!font) refuse(n, "is no font", "Invalid font name: " + text(n));
    return font;
}

std::string Call::text(int n) const { return TextOf(arg(n)); }

std::string_view Call::bytes(int n) const {
    const RXSTRING& argument = arg(n);
    return argument.strptr ? std::string_view(argument.strptr, argument.strlength) : std::string_view();
}

double Call::finite(int n) {
    double value = real(n);
    if (ok() && !std::isfinite(value)) fail(n, "is too large a number");
    return value;
}

// strtod's reading of a decimal number, without the hexadecimal, infinity
// and NaN forms it also takes, and whatever the locale's decimal point:
// blanks, the longest leading sign, digits, point, digits and exponent that
// form a number, or 0. Too large a number is infinite, as strtod makes it.
double ParseReal(const std::string& text, size_t* used) {
    const char* p = text.c_str();
    if (used) *used = 0;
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
    if (used) *used = size_t(p - text.c_str());
    return negative ? -value : value;
}

double Call::real(int n) const { return ParseReal(text(n)); }

File Call::open(int n, const char* mode) const {
    std::string name = text(n);
    return File(name.empty() ? nullptr : fopen(name.c_str(), mode));
}

int Call::imageColour(int n, gdImagePtr im) {
    int32_t colour = number(n, INT32_MAX);
    if (ok() && im && !gdImageTrueColor(im) && colour >= gdImageColorsTotal(im))
        fail(n, "is not one of the " + std::to_string(gdImageColorsTotal(im)) +
                    " colours of the image's palette");
    return colour;
}

// A true-colour image packs the colour of each pixel of a palette brush or
// tile into an int by shifting its components: entries beyond gd's colours
// (a program may allocate components up to 2^30) overflow it. A style may
// hold both.
void Call::packable(int n, int colour) {
    int32_t handle = 0;
    if (!ok() || ParseUnsigned(&arg(1), &handle) != 0) return;
    gdImagePtr im = images::Find(uint32_t(handle));
    if (!im || !gdImageTrueColor(im)) return;
    gdImagePtr brush = colour == gdTiled ? nullptr : im->brush;
    gdImagePtr tile = colour == gdBrushed || colour == gdStyledBrushed ? nullptr : im->tile;
    for (gdImagePtr used : {brush, tile})
        if (used && !InGdColours(used)) {
            refuse(n, "draws with a brush or tile whose palette has entries beyond gd's colours "
                      "(0 to 255, alpha to 127) on a true-colour image");
            return;
        }
}

int Call::created(gdImagePtr image) { return RxReturnPointer(result_, images::Add(image)); }

int Call::copied(gdImagePtr copy, uint32_t source) {
    uint32_t handle = images::Add(copy);
    if (handle) images::ShareUses(source, handle);
    return RxReturnPointer(result_, handle);
}

// ---------------------------------------------------------------------------
// Stems

std::optional<std::string> Call::tail(int n, const char* tail) {
    if (!ok()) return std::nullopt;
    RXSTRING value{};
    if (!GetRexxVariable((TextOf(arg(n)) + tail).c_str(), &value, -1)) return std::nullopt;
    std::unique_ptr<char, decltype(&free)> copy(value.strptr, free);
    return std::string(value.strptr, value.strlength);
}

bool Call::stemCount(int n, const std::string& stem, int32_t* count) {
    if (GetRexxVariableNumber(stem.c_str(), count, 0)) return true;
    refuse(n, "is not a stem with a count in " + stem + "0", "Stem: " + stem + " invalid");
    return false;
}

// The array is grown as elements are read, so a huge count costs nothing
// until its elements exist; only a size that cannot be represented fails here.
bool Call::stemSize(int n, int32_t count, size_t elementSize, size_t extra, const char* what) {
    if (count >= 0 && size_t(count) + extra <= SIZE_MAX / elementSize) return true;
    refuse(n, "counts too many elements",
           "Error allocating temporary memory for " + std::to_string(count) + " " + what);
    return false;
}

namespace {

std::string Element(const std::string& stem, int32_t index) {
    return stem + std::to_string(index);
}

bool ElementNumber(Call& c, int n, const std::string& stem, int32_t index, int32_t* value) {
    if (GetRexxVariableNumber(stem.c_str(), value, index)) return true;
    c.refuse(n, "has no unsigned number in " + Element(stem, index),
             "Variable: " + Element(stem, index) + " invalid");
    return false;
}

}  // namespace

std::vector<gdPoint> Call::points(int xStem, int yStem) {
    std::vector<gdPoint> points;
    if (!ok()) return points;
    std::string xs = TextOf(arg(xStem)), ys = TextOf(arg(yStem));
    int32_t xCount = 0, yCount = 0;
    if (!stemCount(xStem, xs, &xCount) || !stemCount(yStem, ys, &yCount)) return points;
    if (xCount != yCount) {
        std::string counts = "Value of " + xs + "0 (" + std::to_string(xCount) + ") and " + ys +
                             "0 (" + std::to_string(yCount) + ") MUST be the same";
        refuse(yStem, "counts another number of points than " + xs, counts);
        return points;
    }
    if (!stemSize(xStem, xCount, sizeof(gdPoint), 0, "gdPoint structs")) return points;
    for (int32_t i = 1; i <= xCount; ++i) {
        gdPoint point{};
        if (!ElementNumber(*this, xStem, xs, i, &point.x) ||
            !ElementNumber(*this, yStem, ys, i, &point.y))
            return {};
        points.push_back(point);
    }
    return points;
}

std::vector<int> Call::colours(int stem) {
    std::vector<int> colours;
    if (!ok()) return colours;
    std::string name = TextOf(arg(stem));
    int32_t count = 0;
    if (!stemCount(stem, name, &count) || !stemSize(stem, count, sizeof(int), 0, "colors"))
        return colours;
    for (int32_t i = 1; i <= count; ++i) {
        RXSTRING element{};
        if (!GetRexxVariable(name.c_str(), &element, i)) {
            refuse(stem, "has no " + Element(name, i), "Variable: " + Element(name, i) + " invalid");
            return {};
        }
        std::unique_ptr<char, decltype(&free)> copy(element.strptr, free);
        colours.push_back(ParseColour(element));
        if (colours.back() == 0 && !IsColour(element))
            noColour(stem, "has \"" + Shown(element) + "\" in " + Element(name, i) + ", which ", element);
        if (!ok()) return {};
    }
    return colours;
}

template <typename Number>
std::vector<Number> Call::elementNumbers(int stem, size_t extra, const char* what) {
    std::vector<Number> numbers;
    if (!ok()) return numbers;
    std::string name = TextOf(arg(stem));
    int32_t count = 0;
    if (!stemCount(stem, name, &count) || !stemSize(stem, count, sizeof(Number), extra, what))
        return numbers;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t value = 0;
        if (!ElementNumber(*this, stem, name, i, &value)) return {};
        numbers.push_back(static_cast<Number>(value));
    }
    return numbers;
}

std::vector<unsigned short> Call::chars16(int stem) {
    std::vector<unsigned short> chars = elementNumbers<unsigned short>(stem, 1, "unsigned shorts");
    if (ok()) chars.push_back(0);
    return chars;
}

std::vector<int32_t> Call::numbers(int stem) { return elementNumbers<int32_t>(stem, 0, "numbers"); }

std::vector<double> Call::reals(int stem, int count) {
    std::vector<double> values;
    if (!ok()) return values;
    std::string name = TextOf(arg(stem));
    for (int32_t i = 1; i <= count; ++i) {
        RXSTRING element{};
        if (!GetRexxVariable(name.c_str(), &element, i)) {
            fail(stem, "has no " + Element(name, i));
            return {};
        }
        std::unique_ptr<char, decltype(&free)> copy(element.strptr, free);
        values.push_back(ParseReal(std::string(element.strptr, strnlen(element.strptr, element.strlength))));
    }
    return values;
}

// Names stem0 to stemN as the program wrote them: a stem of TrueType's box
// written box. sets the variables box.0 to box.8 in lower case.
bool Call::setStem(int n, const std::string& stem, const std::vector<std::string>& values) {
    std::string name;
    for (size_t i = 0; i <= values.size(); ++i) {
        name = Element(stem, int32_t(i));
        const std::string& value = i == 0 ? std::to_string(values.size()) : values[i - 1];
        if (SetRexxVariable(name.data(), int32_t(name.size()), value.data(),
                            int32_t(value.size())) != 0) {
            refuse(n, "could not be set: " + name,
                   "Error setting Rexx varaiable \"" + name + "\" to \"" + value + "\"");
            return false;
        }
    }
    return true;
}

void Call::withinGdColours(int n, gdImagePtr im) {
    if (ok() && !InGdColours(im))
        refuse(n, "has palette entries beyond gd's colours (0 to 255, alpha to 127)");
}

// ---------------------------------------------------------------------------
// A body's side of the call (arguments.h)

void Reply::Reject() { throw Rejected{}; }


void Reply::badArgument(int n, const std::string& reason) {
    call_.fail(n, reason);
    Reject();
}

void Reply::refuse(int n, const std::string& reason) {
    call_.refuse(n, reason);
    Reject();
}

void Reply::refuse(int n, const std::string& reason, const std::string& message) {
    call_.refuse(n, reason, message);
    Reject();
}

void Reply::withinBudget(uint64_t width, uint64_t height) {
    if (!budget::Within(width, height))
        refuse(0, "a new image of " + budget::Area(width, height) + " is more than " + budget::Named());
}

void Reply::setStem(int n, const std::string& stem, const std::vector<std::string>& values) {
    if (!call_.setStem(n, stem, values)) Reject();
}
