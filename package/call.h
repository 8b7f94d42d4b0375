// What every graphics function shares: one call's arguments and result,
// the readers that convert arguments in order, and the argument
// conventions (colours, fonts, GD2 formats, handles, stems).
//
// A reader that fails remembers it; later readers then do nothing (no
// message, no variable read), so a body converts all its arguments, checks
// ok() once and makes its one gd call.
#pragma once

#include "calder.h"

#include <gd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// gd adds and subtracts coordinates and sizes in int: an arc's points are
// its centre plus or minus half its size, clipping a line takes the
// differences of its ends, a brush is laid around its pixel. ParseUnsigned
// wraps numbers from 2^31 round to negative ones, and sums of large ones
// overflow; below 2^30 none does. Coordinates, sizes and angles above it
// reject the call as a minus sign does.
constexpr int32_t MaxCoordinate = (1 << 30) - 1;

// gd colour keywords, font keywords and GD2 format keywords.
int ParseColour(const RXSTRING& argument);
gdFontPtr ParseFont(const RXSTRING& argument);
int ParseGd2Format(const RXSTRING& argument);

struct CloseFile {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, CloseFile>;

class Call {
public:
    Call(const char* function, unsigned long count, const RXSTRING* args, RXSTRING* result)
        : function_(function), count_(count), args_(args), result_(result) {}

    unsigned long count() const { return count_; }
    const RXSTRING& arg(int n) const { return args_[n - 1]; }
    bool omitted(int n) const { return !args_[n - 1].strptr; }

    // Readers, one argument each, numbered from 1.
    int32_t number(int n);                // unsigned decimal, wrapping modulo 2^32
    int32_t number(int n, int32_t most);  // unsigned decimal from 0 to most
    int paletteIndex(int n);              // unsigned decimal from 0 to 255
    int32_t signedNumber(int n);          // optional sign, then decimal
    uint32_t handle(int n);               // handle of a live image
    gdImagePtr image(int n, uint32_t* handle = nullptr);  // the live image itself
    int colour(int n) { return ok() ? ParseColour(arg(n)) : 0; }
    int gd2Format(int n) { return ok() ? ParseGd2Format(arg(n)) : 0; }
    gdFontPtr font(int n);                // "Invalid font name: %s" when none
    std::string text(int n) const;        // up to the first NUL; "" when omitted
    double real(int n) const;             // as strtod reads it
    File open(int n, const char* mode) const;

    // Stems: the count at index 0, elements 1 to count.
    std::vector<gdPoint> points(int xStem, int yStem);
    std::vector<int> colours(int stem);
    std::vector<unsigned short> chars16(int stem);  // ends with an element 0

    // Fails the call; the body then rejects it.
    void fail() { failed_ = true; }
    bool ok() const { return !failed_; }

    // Endings.
    int reject() const { return 1; }
    int empty() { return RxReturnEmpty(result_); }
    int value(int32_t number) { return RxReturnNumber(result_, number); }
    int text(const char* text) { return RxReturnText(result_, text); }
    // Enters a new image (or none) into the table and returns its handle.
    int created(gdImagePtr image);

    const char* function() const { return function_; }

private:
    bool stemCount(const std::string& stem, int32_t* count);
    bool stemSize(int32_t count, size_t elementSize, size_t extra, const char* what);

    const char* function_;
    unsigned long count_;
    const RXSTRING* args_;
    RXSTRING* result_;
    bool failed_ = false;
};

// Inline: the readers of nearly every argument of every call.
inline int32_t Call::number(int n) {
    int32_t value = 0;
    if (ok() && ParseUnsigned(&arg(n), &value) != 0) fail();
    return value;
}

inline int32_t Call::number(int n, int32_t most) {
    int32_t value = number(n);
    if (ok() && (value < 0 || value > most)) fail();
    return value;
}

// One row of the package's function list.
using Body = int (*)(Call&);
struct GdFunction {
    const char* DisplayName;
    const char* ExternalName;
    int32_t MinArgs;
    int32_t MaxArgs;  // 0: no upper limit
    bool Traced;      // opens with CallPrologue
    int LoadFlag;     // registered by GdLoadFuncs when loaded as a library
    Body body;
};

// image -> one number read from it
int ImageNumber(Call& c, int (*read)(gdImagePtr));

