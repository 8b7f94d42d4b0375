// libFuzzer target: the argument conversions (ParseUnsigned, ParseSigned,
// CompareNoCase) and the keyword parsers (ParseColour, ParseFont,
// ParseGd2Format), each checked against a plain model of what it must do.
//
// The input is the argument's characters, counted, with no terminator
// after them, so a conversion that reads past the length is caught by
// AddressSanitizer; the empty input is an omitted argument (no pointer). Keywords are compared from heap copies of exactly their
// size for the same reason.
#include "call.h"

#include <gdfontg.h>
#include <gdfontl.h>
#include <gdfontmb.h>
#include <gdfonts.h>
#include <gdfontt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, const uint8_t* data, size_t size) {
    fprintf(stderr, "conversion fault: %s; input (%zu bytes):", what, size);
    for (size_t i = 0; i < size && i < 64; ++i) fprintf(stderr, " %02x", data[i]);
    fputc('\n', stderr);
    abort();
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// What ParseUnsigned must give: -1 unless all digits, else the value mod 2^32.
bool ModelUnsigned(const uint8_t* text, size_t n, int32_t* out) {
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(text[i])) return false;
        value = value * 10u + uint32_t(text[i] - '0');
    }
    *out = int32_t(value);
    return true;
}

bool ModelSigned(const uint8_t* text, size_t n, int32_t* out) {
    bool negative = false;
    size_t start = 0;
    if (n > 0 && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        start = 1;
    }
    int32_t magnitude = 0;
    if (!ModelUnsigned(text + start, n - start, &magnitude)) return false;
    *out = int32_t(negative ? 0u - uint32_t(magnitude) : uint32_t(magnitude));
    return true;
}

// A case-insensitive leading part of keyword (the empty text is one).
bool IsPrefix(const uint8_t* text, size_t n, const char* keyword) {
    if (n > strlen(keyword)) return false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t a = text[i], b = uint8_t(keyword[i]);
        if (a >= 'A' && a <= 'Z') a = uint8_t(a + 32);
        if (b >= 'A' && b <= 'Z') b = uint8_t(b + 32);
        if (a != b) return false;
    }
    return true;
}

// What CompareNoCase over the text's length must find equal: a leading part
// of the keyword, or all of it followed by one NUL (its terminator).
bool Matches(const uint8_t* text, size_t n, const char* keyword) {
    size_t length = strlen(keyword);
    if (n <= length) return IsPrefix(text, n, keyword);
    return n == length + 1 && text[length] == 0 && IsPrefix(text, length, keyword);
}

struct Word {
    const char* text;
    int value;
};

const Word Colours[] = {{"GDSTYLED", gdStyled},
                        {"GDBRUSHED", gdBrushed},
                        {"GDBSTYLEDBRUSH", gdStyledBrushed},
                        {"GDTILED", gdTiled},
                        {"GDTRANSPARENT", gdTransparent}};
const Word Formats[] = {{"GD2RAW", GD2_FMT_RAW}, {"GD2COMPRESSED", GD2_FMT_COMPRESSED}};

// The first keyword in table order of which the text is a leading part.
template <size_t N>
const Word* FirstMatch(const Word (&words)[N], const uint8_t* text, size_t n) {
    for (const Word& word : words)
        if (Matches(text, n, word.text)) return &word;
    return nullptr;
}

void CheckKeywordParser(const RXSTRING& arg, const uint8_t* data, size_t size) {
    int32_t number = 0;
    bool isNumber = ModelUnsigned(data, size, &number);

    const Word* colour = FirstMatch(Colours, data, size);
    int expected = colour ? colour->value : isNumber ? number : 0;
    if (ParseColour(arg) != expected) Fail("ParseColour", data, size);

    const Word* format = FirstMatch(Formats, data, size);
    expected = format ? format->value : isNumber ? number : 0;
    if (ParseGd2Format(arg) != expected) Fail("ParseGd2Format", data, size);

    static const struct {
        const char* word;
        gdFontPtr (*font)();
    } fonts[] = {{"GDFONTLARGE", gdFontGetLarge},
                 {"GDFONTTINY", gdFontGetTiny},
                 {"GDFONTSMALL", gdFontGetSmall},
                 {"GDFONTMEDIUMBOLD", gdFontGetMediumBold},
                 {"GDFONTGIANT", gdFontGetGiant}};
    gdFontPtr font = nullptr;
    for (const auto& row : fonts)
        if (Matches(data, size, row.word)) {
            font = row.font();
            break;
        }
    if (ParseFont(arg) != font) Fail("ParseFont", data, size);
}

void CheckCompareNoCase(const uint8_t* data, size_t size) {
    static const char* const keywords[] = {"GDTILED", "GDFONTGIANT", "GD2COMPRESSED", "UNLOAD",
                                           "", "A"};
    for (const char* keyword : keywords) {
        size_t length = strlen(keyword) + 1;
        std::unique_ptr<char[]> copy(new char[length]);
        memcpy(copy.get(), keyword, length);
        int32_t n = int32_t(size);
        int result = CompareNoCase(reinterpret_cast<const char*>(data), copy.get(), n);
        if ((result == 0) != Matches(data, size, keyword)) Fail("CompareNoCase", data, size);
        // A difference found: the first differing pair, folded, as signed chars.
        auto fold = [](uint8_t c) { return int(int8_t(c >= 'A' && c <= 'Z' ? c + 32 : c)); };
        for (size_t i = 0; i < size; ++i) {
            int a = fold(data[i]), b = fold(uint8_t(keyword[i]));
            if (a != b) {
                if (result != a - b) Fail("CompareNoCase difference", data, size);
                break;
            }
            if (b == 0) break;  // past the keyword: only "nonzero" is promised
        }
    }
    // A count of 0 or less returns 0 without reading.
    if (CompareNoCase(nullptr, "X", 0) != 0 || CompareNoCase(nullptr, "X", -5) != 0)
        Fail("CompareNoCase with no count", data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 100000) return 0;
    // libFuzzer's buffer is exactly size bytes: no terminator behind it.
    RXSTRING arg{ULONG(size), reinterpret_cast<char*>(const_cast<uint8_t*>(data))};
    if (size == 0) arg.strptr = nullptr;  // an omitted argument

    int32_t modelValue = 0, value = 12345;
    bool modelOk = ModelUnsigned(data, size, &modelValue);
    int rc = ParseUnsigned(&arg, &value);
    if ((rc == 0) != modelOk || (rc != 0 && rc != -1)) Fail("ParseUnsigned status", data, size);
    if (modelOk ? value != modelValue : value != 12345) Fail("ParseUnsigned value", data, size);

    value = 54321;
    modelOk = ModelSigned(data, size, &modelValue);
    rc = ParseSigned(&arg, &value);
    if ((rc == 0) != modelOk || (rc != 0 && rc != -1)) Fail("ParseSigned status", data, size);
    if (modelOk ? value != modelValue : value != 54321) Fail("ParseSigned value", data, size);

    // Twice: the parsers remember the last argument that matched, and a
    // program repeats its keywords.
    CheckKeywordParser(arg, data, size);
    CheckKeywordParser(arg, data, size);
    if (size > 0) CheckCompareNoCase(data, size);
    return 0;
}
