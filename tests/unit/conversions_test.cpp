// The argument conversions: numbers, keywords and case-insensitive matching.
#include "call.h"
#include "images.h"
#include "keywords.h"
#include "table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Borrows the characters of text without copying them, so text must outlive the RXSTRING. The
// length comes from size(), which keeps a NUL inside the text as part of the argument.
RXSTRING Arg(const std::string& text) {
    return RXSTRING{ULONG(text.size()), const_cast<char*>(text.data())};
}

// No row expects this number from a successful conversion, so a parser that writes its result
// before it fails is caught.
constexpr int32_t Untouched = 4242;

struct NumberCase {
    std::string text;
    int status;
    int32_t value;  // Untouched when the conversion fails
};
// GoogleTest finds this by argument-dependent lookup and prints the text of a case; without it, a
// failing parameter would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseUnsignedTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseUnsignedTest, ConvertsOrLeavesValueAlone) {
    const NumberCase& c = GetParam();
    RXSTRING arg = Arg(c.text);
    int32_t value = Untouched;
    EXPECT_EQ(ParseUnsigned(&arg, &value), c.status) << "'" << c.text << "'";
    EXPECT_EQ(value, c.value) << "'" << c.text << "'";
}

// Digits are taken modulo 2^32 and stored as a signed value: 2147483648 becomes INT32_MIN,
// 4294967295 becomes -1 and 4294967297 becomes 1, all with status 0. Empty text is a valid 0,
// while a sign, blank, point or NUL fails. The literal "1\0" "2" is split because "\02" would be
// read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseUnsignedTest,
    testing::Values(NumberCase{"", 0, 0}, NumberCase{"0", 0, 0}, NumberCase{"007", 0, 7},
                    NumberCase{"123456789", 0, 123456789}, NumberCase{"12a", -1, Untouched},
                    NumberCase{" 12", -1, Untouched}, NumberCase{"12 ", -1, Untouched},
                    NumberCase{"+12", -1, Untouched}, NumberCase{"-1", -1, Untouched},
                    NumberCase{"1.5", -1, Untouched}, NumberCase{"1e3", -1, Untouched},
                    NumberCase{"2147483647", 0, 2147483647},
                    NumberCase{"2147483648", 0, INT32_MIN}, NumberCase{"4294967295", 0, -1},
                    NumberCase{"4294967296", 0, 0}, NumberCase{"4294967297", 0, 1},
                    NumberCase{std::string("1\0" "2", 3), -1, Untouched},
                    NumberCase{"\xb2", -1, Untouched}));

class ParseSignedTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseSignedTest, ConvertsOrLeavesValueAlone) {
    const NumberCase& c = GetParam();
    RXSTRING arg = Arg(c.text);
    int32_t value = Untouched;
    EXPECT_EQ(ParseSigned(&arg, &value), c.status) << "'" << c.text << "'";
    EXPECT_EQ(value, c.value) << "'" << c.text << "'";
}

// One leading sign is allowed, and a sign without digits is 0 like empty text. The wrap modulo
// 2^32 applies here too: -4294967295 + 4294967296 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseSignedTest,
    testing::Values(NumberCase{"-12", 0, -12}, NumberCase{"+7", 0, 7}, NumberCase{"-", 0, 0},
                    NumberCase{"+", 0, 0}, NumberCase{"", 0, 0}, NumberCase{"80", 0, 80},
                    NumberCase{"--1", -1, Untouched}, NumberCase{"1-2", -1, Untouched},
                    NumberCase{"+-3", -1, Untouched}, NumberCase{" -3", -1, Untouched},
                    NumberCase{"80.5", -1, Untouched}, NumberCase{"-2147483648", 0, INT32_MIN},
                    NumberCase{"-4294967295", 0, 1}));

TEST(ParseNumbers, OmittedArgumentIsZero) {
    RXSTRING omitted{0, nullptr};
    int32_t value = Untouched;
    EXPECT_EQ(ParseUnsigned(&omitted, &value), 0);
    EXPECT_EQ(value, 0);
    // Set back because the first parse left 0 here, which would hide a ParseSigned that writes
    // nothing.
    value = Untouched;
    EXPECT_EQ(ParseSigned(&omitted, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST(ParseNumbers, ReadsOnlyTheCountedCharacters) {
    const char text[] = "12x";
    // The count of 2 leaves out the x. A parser that read on to the terminating NUL would meet it
    // and return -1.
    RXSTRING arg{2, const_cast<char*>(text)};
    int32_t value = 0;
    EXPECT_EQ(ParseUnsigned(&arg, &value), 0);
    EXPECT_EQ(value, 12);
}

TEST(CompareNoCase, MatchesLeadingPartsWithoutRegardToCase) {
    // A count of 0 compares nothing and so finds the two equal, whatever they hold; the negative
    // count at the end behaves the same way.
    EXPECT_EQ(CompareNoCase("anything", "GDTILED", 0), 0);
    EXPECT_EQ(CompareNoCase("gdtiled", "GDTILED", 7), 0);
    EXPECT_EQ(CompareNoCase("GdT", "GDTILED", 3), 0);
    // The eighth character is x in the text but the terminating NUL in the keyword, so a text
    // longer than the keyword does not match.
    EXPECT_NE(CompareNoCase("gdtiledx", "GDTILED", 8), 0);
    EXPECT_NE(CompareNoCase("gdtx", "GDTILED", 4), 0);
    EXPECT_EQ(CompareNoCase("x", "GDTILED", -3), 0);
}

TEST(CompareNoCase, GivesTheSignedDifferenceOfTheFirstDifferingPair) {
    // The difference is taken after case is folded: 'b' against 'A' gives 1, where the raw ASCII
    // codes 98 and 65 would give 33.
    EXPECT_EQ(CompareNoCase("b", "A", 1), 'b' - 'a');
    EXPECT_EQ(CompareNoCase("A", "b", 1), 'a' - 'b');
    // Characters above 127 count as negative signed 8-bit values.
    EXPECT_LT(CompareNoCase("\xe9", "E", 1), 0);
}

TEST(CompareNoCase, NeverReadsPastTheKeyword) {
    // A text holding NUL where the keyword ends, and a count beyond it.
    const char text[] = {'G', 'D', '\0', 'X', 'Y'};
    // Three characters take in the NUL on both sides, so they are equal. With a count of 5, X and
    // Y have no counterpart in the keyword, and the result must be a difference found without
    // reading beyond its end.
    EXPECT_EQ(CompareNoCase(text, "GD", 3), 0);
    EXPECT_NE(CompareNoCase(text, "GD", 5), 0);
}

struct ColourCase {
    std::string text;
    int colour;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ParseColourTest, KeywordsThenNumbersThenZero) {
    RXSTRING arg = Arg(GetParam().text);
    EXPECT_EQ(ParseColour(arg), GetParam().colour) << "'" << GetParam().text << "'";
}

// A keyword may be cut short, and where several fit the table settles which one wins: "GDB" is
// gdBrushed and one letter more, "GDBS", is gdStyledBrushed. Empty text and "G" give gdStyled.
// Text that runs past a keyword, such as "GDTILEDX", matches nothing, and as it is no plain number
// either, it becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseColourTest,
    testing::Values(ColourCase{"gdtiled", gdTiled}, ColourCase{"GDTILED", gdTiled},
                    ColourCase{"GDT", gdTiled}, ColourCase{"GDTR", gdTransparent},
                    ColourCase{"GDB", gdBrushed}, ColourCase{"GDBS", gdStyledBrushed},
                    ColourCase{"GDBSTYLEDBRUSH", gdStyledBrushed}, ColourCase{"", gdStyled},
                    ColourCase{"G", gdStyled}, ColourCase{"GDSTYLEDBRUSHED", 0},
                    ColourCase{"GDTILEDX", 0}, ColourCase{"-1", 0}, ColourCase{" 5", 0},
                    ColourCase{"2.0", 0}, ColourCase{"red", 0}, ColourCase{"12", 12},
                    ColourCase{"300", 300}));

TEST(ParseColour, OmittedArgumentIsTheFirstKeyword) {
    EXPECT_EQ(ParseColour(RXSTRING{0, nullptr}), gdStyled);
}

// What ParseColour makes 0 without its being the number 0 is no colour.
struct IsColourCase {
    std::string text;
    bool colour;
};
void PrintTo(const IsColourCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class IsColourTest : public testing::TestWithParam<IsColourCase> {};

TEST_P(IsColourTest, KeywordsAndUnsignedNumbersOnly) {
    EXPECT_EQ(IsColour(Arg(GetParam().text)), GetParam().colour);
}

// The form of the text decides, not the value it converts to: "4294967296" is accepted although it
// wraps to 0, while "red", which also converts to 0, is refused. The explicit length 2 keeps the
// NUL after the 7 in the argument, and that NUL makes it no number.
INSTANTIATE_TEST_SUITE_P(
    Table, IsColourTest,
    testing::Values(IsColourCase{"0", true}, IsColourCase{"00", true},
                    IsColourCase{"4294967296", true}, IsColourCase{"12", true},
                    IsColourCase{"", true}, IsColourCase{"G", true}, IsColourCase{"gdtr", true},
                    IsColourCase{"GDANTIALIASED", true}, IsColourCase{"red", false},
                    IsColourCase{"-1", false}, IsColourCase{"+1", false},
                    IsColourCase{" 5", false}, IsColourCase{"5 ", false},
                    IsColourCase{"2.0", false}, IsColourCase{"1.09045350E+9", false},
                    IsColourCase{"GDTILEDX", false}, IsColourCase{"0GDT", false},
                    IsColourCase{std::string("7\0", 2), false}));

TEST(IsColour, OmittedArgumentIsAColour) { EXPECT_TRUE(IsColour(RXSTRING{0, nullptr})); }

struct FontCase {
    std::string text;
    int width, height;  // 0 for no font
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseFontTest : public testing::TestWithParam<FontCase> {};

TEST_P(ParseFontTest, SelectsTheFontCell) {
    gdFontPtr font = ParseFont(Arg(GetParam().text));
    // A width of 0 means that a null font is expected, so the test returns before the checks that
    // dereference it.
    if (GetParam().width == 0) {
        EXPECT_EQ(font, nullptr) << GetParam().text;
        return;
    }
    // ASSERT rather than EXPECT, since it leaves the test at once and the next lines read through
    // the pointer.
    ASSERT_NE(font, nullptr) << GetParam().text;
    EXPECT_EQ(font->w, GetParam().width) << GetParam().text;
    EXPECT_EQ(font->h, GetParam().height) << GetParam().text;
    EXPECT_EQ(font->nchars, 256);
}

// "GDFONT" and empty text fit every font keyword and give the 8 x 16 cell; one more letter, as in
// "GDFONTS", is enough to choose another. Matching starts at the front of the keyword, so "large"
// alone finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFontTest,
    testing::Values(FontCase{"GDFONTLARGE", 8, 16}, FontCase{"gdfonttiny", 5, 8},
                    FontCase{"GDFONTS", 6, 13}, FontCase{"gdfontsmall", 6, 13},
                    FontCase{"GDFONTM", 7, 13}, FontCase{"gdfontgiant", 9, 15},
                    FontCase{"GDFONTG", 9, 15}, FontCase{"GDFONT", 8, 16}, FontCase{"", 8, 16},
                    FontCase{"GDFONTX", 0, 0}, FontCase{"GDFONTLARGER", 0, 0},
                    FontCase{"large", 0, 0}));

struct FormatCase {
    std::string text;
    int format;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseGd2FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(ParseGd2FormatTest, KeywordsThenNumbersThenZero) {
    EXPECT_EQ(ParseGd2Format(Arg(GetParam().text)), GetParam().format) << GetParam().text;
}

// "GD2" fits both formats and gives 1, the raw one; "GD2C" is the shortest text here that gives 2.
// A number goes through as it is, so 7 stays 7 and is not checked against the known formats.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseGd2FormatTest,
    testing::Values(FormatCase{"GD2C", 2}, FormatCase{"gd2compressed", 2}, FormatCase{"GD2", 1},
                    FormatCase{"", 1}, FormatCase{"gd2raw", 1}, FormatCase{"7", 7},
                    FormatCase{"RAW", 0}, FormatCase{"-2", 0}));

TEST(CopyCounted, CopiesAtMostTheBufferLessOne) {
    char buffer[5];
    // Five bytes hold four characters and the closing NUL, so "abcdefgh" is cut to "abcd".
    EXPECT_STREQ(CopyCounted(buffer, sizeof buffer, "abcdefgh", 8), "abcd");
    EXPECT_STREQ(CopyCounted(buffer, sizeof buffer, "abcdefgh", 2), "ab");
    EXPECT_STREQ(CopyCounted(buffer, sizeof buffer, "abc", 0), "");
    // With no NUL in the source, only the count of 2 can stop the copy.
    const char unterminated[] = {'x', 'y'};
    EXPECT_STREQ(CopyCounted(buffer, sizeof buffer, unterminated, 2), "xy");
}

TEST(FoldToUpper, FoldsOnlyAsciiLetters) {
    // The byte \xe9 must come out unchanged, although a toupper under a Latin-1 locale would alter
    // it. The escape ends before the z because z is no hex digit.
    char text[] = "pts.\xe9z9";
    EXPECT_STREQ(FoldToUpper(text), "PTS.\xe9Z9");
}

}  // namespace

namespace {

struct RealCase {
    std::string text;
    double value;
};
void PrintTo(const RealCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class RealTest : public testing::TestWithParam<RealCase> {};

// Point sizes and angles: strtod's decimal reading, and nothing else.
TEST_P(RealTest, ReadsTheLeadingDecimalNumber) {
    RXSTRING arg = Arg(GetParam().text);
    // The function entry only serves to build a Call with one argument. Arguments are counted from
    // 1, so real(1) reads arg.
    Call call(*FindFunction("GdImageStringTTF"), 1, &arg, nullptr);
    EXPECT_EQ(call.real(1), GetParam().value) << "'" << GetParam().text << "'";
}

// The longest decimal start counts and the rest is dropped: " \t+12.5e1x" is 12.5 x 10 = 125, and
// an exponent without digits, as in "1e+", is ignored. Plain strtod would also take "0x10", "inf"
// and "nan", so these must be held back to give 0. Overflow gives HUGE_VAL with the sign of the
// number, underflow gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RealTest,
    testing::Values(RealCase{"12", 12}, RealCase{"12pt", 12}, RealCase{" \t+12.5e1x", 125},
                    RealCase{"-0.5", -0.5}, RealCase{".25", 0.25}, RealCase{"3.", 3},
                    RealCase{"1e", 1}, RealCase{"1e+", 1}, RealCase{"2E-1", 0.2},
                    RealCase{"abc", 0}, RealCase{"", 0}, RealCase{"-", 0}, RealCase{".", 0},
                    RealCase{"0x10", 0}, RealCase{"inf", 0}, RealCase{"nan", 0},
                    RealCase{"1,5", 1}, RealCase{"1e999", HUGE_VAL},
                    RealCase{"-1e999", -HUGE_VAL}, RealCase{"1e-999", 0}));

}  // namespace

namespace {

// Counts up to the terminating NUL, so unlike Arg it cannot carry a NUL inside the text. The
// pointer stays valid because the callers pass string literals.
RXSTRING Word(const char* text) { return RXSTRING{strlen(text), const_cast<char*>(text)}; }

// Each table remembers its own last match: two tables of the same kind and
// size never answer for each other.
TEST(Keywords, EveryTableRemembersItsOwnMatch) {
    const Keywords<int> first = {{"GDALPHA", 1}, {"GDBETA", 2}};
    const Keywords<int> second = {{"GDAPPLE", 3}, {"GDBANANA", 4}};
    // "gda" is a short form of both GDALPHA and GDAPPLE. Asking the two tables in turn with the
    // same argument would bring out the wrong value if they shared one remembered match.
    RXSTRING a = Word("gda"), b = Word("GDB");
    ASSERT_NE(first.match(a), nullptr);
    EXPECT_EQ(first.match(a)->value, 1);
    ASSERT_NE(second.match(a), nullptr);
    EXPECT_EQ(second.match(a)->value, 3);
    EXPECT_EQ(first.match(a)->value, 1);
    EXPECT_EQ(second.match(b)->value, 4);
    EXPECT_EQ(first.match(b)->value, 2);
    // A table that already remembers a match must still give null for text that fits none of its
    // keywords, not its last answer.
    EXPECT_EQ(first.match(Word("GDC")), nullptr);
    EXPECT_EQ(second.match(Word("GDALPHA")), nullptr);
}

// Handles are unsigned numbers: one with the top bit set names nothing.
TEST(Images, HandlesBeyondTheLiveOnesNameNothing) {
    // The image is handed over here and released through images::Destroy below, so the test makes
    // no gdImageDestroy call of its own. Handle 0 is never a live image, which is why the
    // assertion comes first.
    uint32_t handle = images::Add(gdImageCreate(2, 2));
    ASSERT_NE(handle, 0u);
    EXPECT_NE(images::Find(handle), nullptr);
    // The low bits are those of the live handle, so a lookup that dropped the top bit would
    // wrongly find the image.
    EXPECT_EQ(images::Find(handle | 0x80000000u), nullptr);
    EXPECT_EQ(images::Find(images::MaxHandle + 1), nullptr);
    EXPECT_EQ(images::Find(0), nullptr);
    images::Destroy(handle);
    EXPECT_EQ(images::Find(handle), nullptr);
}

}  // namespace

#include "announced.h"

namespace {

// What a header guard gives for the text as a file, and where it leaves
// the file: its start, for the reader after it (-1 when no file).
struct Needed {
    uint64_t needs;
    long at;
};
// What a header needs: its least number of bytes, or Wrong for a header
// that must not reach gd at all.
constexpr uint64_t Wrong = UINT64_MAX;
// Takes text by value because fmemopen works on the caller's buffer, and this copy lasts until
// after fclose. The position is taken before the file is closed, and a header marked wrong gives
// Wrong whatever its least says.
Needed NeedsOf(announced::HeaderOf read, std::string text) {
    FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file) return {0, -1};
    announced::Header header = read(file);
    Needed needed{header.wrong ? Wrong : header.least, ftell(file)};
    fclose(file);
    return needed;
}

// The XBM header is read as gd reads it (sscanf's "%d": strtol's number,
// saturated, in an int), also numbers beyond an int; expectations worked
// out by hand: (width + 7) / 8 bytes a row, height rows, two hex digits a byte.
TEST(XbmHeader, NumbersAreReadAsGdReadsThem) {
    // Width 16 and height 3 need 2 x 3 x 2 = 12 bytes. The twenty nines saturate to a long whose
    // low 32 bits are all ones, so the width is 2^32 - 1 and a row takes 536870912 bytes, or
    // 1073741824 digits. In the last row the x_width after the "static char" line comes too late:
    // 8 by 5 gives 1 x 5 x 2 = 10.
    struct {
        const char* header;
        uint64_t needs;
    } cases[] = {
        {"#define a_width 16\n#define a_height 3\n", 12},
        {"#define a_width 4294967304\n#define a_height 2\n", 4},              // 2^32 + 8: 8
        {"#define a_width 99999999999999999999\n#define a_height 1\n", 1073741824},  // 2^32 - 1
        {"#define a_width -8\n#define a_height 1\n", 1073741822},              // 2^32 - 8
        {"#definex_width 9\n#define x_height 1\n", 4},
        {"  #define a_width 9\n#define a_height 1\n", 0},                     // no #define line
        {"#define a_width\n#define a_height 1\n", 0},
        {"#define width 8\n#define height 5\nstatic char bits[] = {\n#define x_width 800\n", 10},
    };
    for (const auto& c : cases) {
        Needed needed = NeedsOf(announced::Xbm, std::string(c.header) + "static char a_bits[] = {\n");
        EXPECT_EQ(needed.needs, c.needs) << c.header;
        EXPECT_EQ(needed.at, 0) << c.header;
    }
}

// An XPM header's values: the first string after the "/* XPM */" comment
// (comments skipped), or XPM 2's second line; every pixel takes as many
// characters as the header says. Worked out by hand.
TEST(XpmHeader, EveryPixelTakesItsCharacters) {
    // The four values are columns, rows, colours and characters per pixel; the need is the first
    // two times the last, so "5 2 1 3" gives 5 x 2 x 3 = 30. An incomplete header, such as one
    // with three values, needs 0 and is not Wrong. Wrong is for values that cannot be used: one
    // above 2^32 - 1, a product beyond 64 bits, or 0 characters per pixel.
    struct {
        const char* header;
        uint64_t needs;
    } cases[] = {
        {"/* XPM */\nstatic char *a[] = {\n\"4 3 2 1\",\n", 12},
        {"/* XPM */\nstatic char *a[] = {\n/* columns rows colors chars */\n\"4 3 2 2\",\n", 24},
        {"/* XPM */\n/* \"99 99 1 1\" */\n\"2 2 1 1\",\n", 4},
        {"/* XPM */\n\"60000 60000 1 1\",\n", 3600000000},
        {"! XPM2\n5 2 1 3\n", 30},
        {"/* XPM */\nstatic char *a[] = {\n", 0},
        {"/* XPM */\n/* never closed \"2 2 1 1\",\n", 0},
        {"/* XPM */\n\"2 2 1\",\n", 0},
        {"/* XPM */\n\"4294967295 4294967295 1 4294967295\",\n", Wrong},
        {"/* XPM */\n\"4294967296 1 1 1\",\n", Wrong},
        {"/* XPM */\n\"3000 3000 1 0\",\n", Wrong},
        {"#define a_width 8\n", 0},
    };
    for (const auto& c : cases) {
        Needed needed = NeedsOf(announced::Xpm, c.header);
        EXPECT_EQ(needed.needs, c.needs) << c.header;
        EXPECT_EQ(needed.at, 0) << c.header;
    }
}

}  // namespace

namespace {

// Signed readers: bounds, and no number that wraps round into them.
TEST(SignedReaders, CoordinatesKeepTheirBounds) {
    // The bound is 2^30 - 1 on both sides of zero. 4294967301 is 2^32 + 5 and would pass as 5 if
    // it wrapped, so it must be refused. The limit is on the value and not the number of digits:
    // "-0000000000012" is -12.
    struct {
        const char* text;
        bool accepted;
        int32_t value;
    } cases[] = {{"-5", true, -5},          {"+7", true, 7},          {"1073741823", true, 1073741823},
                 {"-1073741823", true, -1073741823}, {"1073741824", false, 0}, {"-1073741824", false, 0},
                 {"4294967295", false, 0},  {"4294967301", false, 0}, {"-0000000000012", true, -12},
                 {"", true, 0},             {"1-", false, 0},         {"--1", false, 0}};
    for (const auto& c : cases) {
        RXSTRING arg = {strlen(c.text), const_cast<char*>(c.text)};
        // Keeps the messages of refused rows out of the test output. GoogleTest allows one stderr
        // capture at a time, so each round has to end its own before the next begins.
        testing::internal::CaptureStderr();
        Call call(*FindFunction("GdVersionString"), 1, &arg, nullptr);
        int32_t value = call.coordinate(1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(call.ok(), c.accepted) << c.text;
        // For a refused row only ok() counts; the 0 in the table is not compared with what
        // coordinate returned.
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// A keyword reader names what it accepts when it refuses.
TEST(KeywordReader, RefusesWithTheKeywords) {
    const Keywords<int> modes = {{"GDONE", 1}, {"GDTWO", 2}, {"GDTHREE", 3}};
    const char* text = "GDX";
    RXSTRING arg = {3, const_cast<char*>(text)};
    testing::internal::CaptureStderr();
    Call call(*FindFunction("GdVersionString"), 1, &arg, nullptr);
    call.keyword(1, modes);
    EXPECT_EQ(call.reject(), 1);
    // Read after both keyword and reject, so the captured text holds whatever either of them
    // wrote, and the comparison below also fails if the message appears twice.
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(call.ok());
    EXPECT_EQ(said, "GdVersionString: argument 1: \"GDX\" is not one of GDONE, GDTWO or GDTHREE\n");
    // "gdtw" is the shortest form that fits GDTWO alone, as "gdt" would fit GDTHREE too. It goes
    // to a new Call because the first one is already refused.
    RXSTRING two = {4, const_cast<char*>("gdtw")};
    Call again(*FindFunction("GdVersionString"), 1, &two, nullptr);
    EXPECT_EQ(again.keyword(1, modes), 2);
}

}  // namespace
