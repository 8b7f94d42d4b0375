// One call's state: its arguments and result, the conversions that the
// kinds' readers (kinds.h) are made of, the argument conventions (colours,
// fonts, GD2 formats, handles, stems) and the error reporter.
//
// A conversion that fails remembers it; later ones then do nothing (no
// message, no variable read). While a body runs, the call also throws on
// its first failure (throwOnFailure), which ends the body.
#pragma once

#include "calder.h"
#include "keywords.h"

#include <gd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// gd adds and subtracts coordinates and sizes in int: an arc's points are
// its centre plus or minus half its size, clipping a line takes the
// differences of its ends, a brush is laid around its pixel. ParseUnsigned
// wraps numbers from 2^31 round to negative ones, and sums of large ones
// overflow; below 2^30 none does. Coordinates, sizes and angles above it
// reject the call as a minus sign does.
constexpr int32_t MaxCoordinate = (1 << 30) - 1;

// Whether the argument's first character is a digit. Every keyword begins
// with G, so such an argument is a number (or nothing).
inline bool StartsWithDigit(const RXSTRING& argument) {
    return argument.strptr && argument.strlength && unsigned(argument.strptr[0] - '0') <= 9;
}

// gd colour keywords, font keywords and GD2 format keywords.
int ParseColour(const RXSTRING& argument);
// Whether the argument is a colour as ParseColour reads it: a colour
// keyword (or a leading part of one) or an unsigned number. Anything else
// ParseColour makes 0.
bool IsColour(const RXSTRING& argument);
// The colour 0 as programs mostly write it, seen without IsColour's work.
inline bool PlainZero(const RXSTRING& argument) {
    return argument.strptr && argument.strlength == 1 && argument.strptr[0] == '0';
}
gdFontPtr ParseFont(const RXSTRING& argument);
int ParseGd2Format(const RXSTRING& argument);
// A decimal number as strtod reads it in the C locale, without its
// hexadecimal, infinity and NaN forms (Call::real). used, when given, is
// set to the number of characters read (leading blanks included), 0 when
// the text begins with no number.
double ParseReal(const std::string& text, size_t* used = nullptr);

struct CloseFile {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

struct Row;

// What a failure of a call throws once the call throws on failure: the
// call holds why.
struct Rejected {};

class Call {
public:
    // args holds at least as many arguments as the function's row allows:
    // those beyond count are omitted ones (null strptr).
    Call(const Row& row, unsigned long count, const RXSTRING* args, RXSTRING* result)
        : row_(row), count_(count), args_(args), result_(result) {}
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    unsigned long count() const { return count_; }
    const RXSTRING& arg(int n) const { return args_[n - 1]; }
    bool omitted(int n) const { return !arg(n).strptr; }

    // Readers, one argument each, numbered from 1.
    int32_t number(int n);                // unsigned decimal, wrapping modulo 2^32
    int32_t number(int n, int32_t most);  // unsigned decimal from 0 to most
    int paletteIndex(int n);              // unsigned decimal from 0 to 255
    // A colour of the image: a palette index (0 to 255) of a palette image,
    // a packed colour (0 to 2147483647) of a true-colour image.
    int32_t colourOf(int n, gdImagePtr im);
    int32_t signedNumber(int n);          // optional sign, then decimal
    int32_t signedNumber(int n, int32_t least, int32_t most);
    int32_t coordinate(int n);            // signed, within +-MaxCoordinate
    uint32_t handle(int n);               // handle of a live image
    gdImagePtr image(int n, uint32_t* handle = nullptr);  // the live image itself
    // A colour or colour keyword; drawn with its brush or tile (GDSTYLED to
    // GDTILED), the image of argument 1 must be able to take them.
    // A text that is no colour is colour 0: a function of a quiet row
    // (gd's 1.8 interface) goes on with it and says so while
    // KORVID_EXPLAIN is set, the others reject the call.
    int colour(int n) {
        int colour = ok() ? ParseColour(arg(n)) : 0;
        if (colour == 0 && ok() && !PlainZero(arg(n)) && !IsColour(arg(n))) noColour(n, "", arg(n));
        if (colour <= gdStyled && colour >= gdTiled) packable(n, colour);
        return colour;
    }
    // A colour of the image itself, no keyword: on a palette image an index
    // below its number of colours, on a true-colour image a packed colour
    // (alpha x 2^24 + red x 2^16 + green x 2^8 + blue, up to 2147483647).
    int imageColour(int n, gdImagePtr im);
    // Refuses the image of argument n when it is a palette image with
    // entries beyond gd's colours (see InGdColours in copies.h).
    void withinGdColours(int n, gdImagePtr im);
    int gd2Format(int n) { return ok() ? ParseGd2Format(arg(n)) : 0; }
    gdFontPtr font(int n);                // "Invalid font name: %s" when none
    std::string text(int n) const;        // up to the first NUL; "" when omitted
    std::string_view bytes(int n) const;  // every character, NULs too
    double real(int n) const;             // as strtod reads it
    double finite(int n);                 // as real, refusing what is too large to be finite
    File open(int n, const char* mode) const;
    // The keyword of the table that the argument names (keywords.h).
    template <typename Value>
    Value keyword(int n, const Keywords<Value>& table);

    // Stems: the count at index 0, elements 1 to count.
    std::vector<gdPoint> points(int xStem, int yStem);
    std::vector<int> colours(int stem);
    std::vector<unsigned short> chars16(int stem);  // ends with an element 0
    std::vector<int32_t> numbers(int stem);         // unsigned decimals, wrapping as number()
    // Elements 1 to count (no count at index 0), each read as real() reads
    // an argument.
    std::vector<double> reals(int stem, int count);
    // The value of the stem's variable with that tail (stem.TAIL), or none
    // when it is not set.
    std::optional<std::string> tail(int stem, const char* tail);

    // The error reporter: every rejection of a call goes through it. The
    // first failure fails the call; reject() then writes the line, which
    // names the function, the argument (0: none in particular), its value
    // and the reason:
    //     GdImageScale: argument 2: width "-4" is not an unsigned number
    // fail: the argument is not what the function takes. A function of a
    //   quiet row (Row::quiet) rejects such a call without a word, unless
    //   the environment variable KORVID_EXPLAIN is set (to anything but ""
    //   or 0); the others always say why.
    // refuse: an argument that korvid keeps away from gd; always said.
    // refuse with a message: a function of a quiet row writes its own
    //   message instead (and the usual line too while KORVID_EXPLAIN is
    //   set); the others write the usual line alone.
    // A body reports its failures through Reply (arguments.h), whose
    // badArgument is fail.
    void fail(int n, const std::string& reason);
    void refuse(int n, const std::string& reason);
    void refuse(int n, const std::string& reason, const std::string& message);
    bool ok() const { return !failed_; }
    // A remark on argument n that fails nothing: the line a failure would
    // give, written only while KORVID_EXPLAIN is set.
    void remark(int n, const std::string& reason) const;
    // From now on every failure also throws Rejected, which ends the body
    // that is running (arguments.h); the entry that runs it catches it.
    void throwOnFailure() { throwing_ = true; }

    // Endings.
    int reject() {
        if (failed_) report();
        return 1;
    }
    int empty() { return RxReturnEmpty(result_); }
    int value(int32_t number) { return RxReturnNumber(result_, number); }
    int text(const char* text) { return RxReturnText(result_, text); }
    int text(const std::string& text) { return RxReturnText(result_, text.c_str()); }
    // Image data and other bytes, NULs included.
    int bytes(const void* data, size_t size) { return RxReturnBytes(result_, data, size); }
    // Enters a new image (or none) into the table and returns its handle.
    int created(gdImagePtr image);
    // The same for a copy of the live image source, which then also uses
    // source's brush and tile.
    int copied(gdImagePtr copy, uint32_t source);

    // Sets stem0 to the number of values and stem1, stem2, ... to the
    // values; the stem's name as the program wrote it.
    bool setStem(int n, const std::string& stem, const std::vector<std::string>& values);

    const char* function() const;
    const Row& row() const { return row_; }

private:
    // What failed: the inline readers only note it, the reason is written
    // out when the call is rejected.
    enum class Why : uint8_t { NotUnsigned, Above, NoImage, Said };
    struct Said {
        std::string reason;
        std::string message;  // the function's own, or ""
        bool always;
    };
    // Notes the failure; throws Rejected once the call throws on failure.
    [[gnu::cold]] void note(int n, Why why);
    void notUnsigned(int n) { note(n, Why::NotUnsigned); }
    void above(int n, int32_t most) {
        bound_ = most;
        note(n, Why::Above);
    }
    void noImage(int n) { note(n, Why::NoImage); }
    void say(int n, const std::string& reason, const std::string& message, bool always);
    [[gnu::cold]] void report();
    // The line of a failure of argument n (0: of none in particular).
    void line(int n, const std::string& reason) const;
    // Argument n, or an element of its stem, is a text that is no colour
    // (taken as 0); which: "" for the argument, what the stem has where
    // for an element.
    [[gnu::cold]] void noColour(int n, const std::string& which, const RXSTRING& text);

    std::string keywordList(const char* const* words, size_t n) const;
    void packable(int n, int colour);
    bool stemCount(int n, const std::string& stem, int32_t* count);
    bool stemSize(int n, int32_t count, size_t elementSize, size_t extra, const char* what);
    // Elements 1 to count of the stem, unsigned decimals as number() reads
    // them, with room for extra more.
    template <typename Number>
    std::vector<Number> elementNumbers(int stem, size_t extra, const char* what);

    const Row& row_;
    unsigned long count_;
    const RXSTRING* args_;
    RXSTRING* result_;
    bool failed_ = false;
    bool throwing_ = false;
    bool reported_ = false;
    Why why_;              // the rest are set when failed_ is
    int failedArgument_;
    int32_t bound_;
    std::unique_ptr<Said> said_;
};

// gd's error method (gdSetErrorMethod): writes each of gd's messages as a
// line of its own, whether or not gd ended it with a newline, after the
// name of the function whose call is running:
//     GdImageCreateFromXbm: GD Warning: EOF before image was complete
void GdMessage(int priority, const char* format, va_list args);

// How many warnings gd has written so far (GdMessage counts them): a body
// that must know whether its gd call warned compares the counts before
// and after it.
uint64_t GdWarnings();

// Inline: the readers of nearly every argument of every call.
inline int32_t Call::number(int n) {
    int32_t value = 0;
    if (ok() && ParseUnsigned(&arg(n), &value) != 0) notUnsigned(n);
    return value;
}

inline int32_t Call::number(int n, int32_t most) {
    int32_t value = number(n);
    if (ok() && (value < 0 || value > most)) above(n, most);
    return value;
}

// A function body: converts the arguments, makes its gd call and sets the result.
using Body = int (*)(Call&);

// A call with the wrong number of arguments: the runtime has traced the
// report; the line of the error reporter follows as for any rejection.
int Miscounted(const Row& row, unsigned long count);

template <typename Value>
Value Call::keyword(int n, const Keywords<Value>& table) {
    if (!ok()) return Value{};
    if (const Keyword<Value>* row = table.match(arg(n))) return row->value;
    std::vector<const char*> words;
    for (const Keyword<Value>& row : table.rows()) words.push_back(row.word);
    fail(n, "is not one of " + keywordList(words.data(), words.size()));
    return Value{};
}
