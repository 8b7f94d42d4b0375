// The kinds of argument (kinds.list): their names, their readers, and what
// the reference and the fuzzer take from them.
//
// A reader converts one argument of its kind in the manner of the call's
// readers (call.h): on a failure it remembers why and gives a placeholder,
// and it does nothing once the call has failed. A body never calls one
// itself: it reads argument N with read<N>() (arguments.h), which picks
// the reader of the kind that the function's row names.
#pragma once

#include "call.h"
#include "keywords.h"

#include <gd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Kind : uint8_t {
    None,  // no kind of kinds.list
#define KIND(name, reader, wording, fuzz) name,
#include "kinds.list"
};

// A kind as the reference and the fuzzer see it.
struct KindInfo {
    Kind kind;
    const char* name;
    const char* wording;
    const char* fuzz;
    std::vector<const char*> (*keywords)();  // its keywords, or none
};

// Every kind, in the list's order.
const std::vector<KindInfo>& Kinds();

// The kind of a name in a signature, or Kind::None.
constexpr Kind KindNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        Kind kind;
    };
    constexpr Named names[] = {
#define KIND(name, reader, wording, fuzz) {#name, Kind::name},
#include "kinds.list"
    };
    for (const Named& named : names)
        if (named.name == name) return named.kind;
    return Kind::None;
}

// The keyword tables of the keyword kinds (kinds.cpp).
extern const Keywords<int> Colours;
extern const Keywords<gdFontPtr (*)()> Fonts;
extern const Keywords<int> Gd2Formats;
extern const Keywords<gdInterpolationMethod> Methods;
extern const Keywords<int> QuantMethods;
extern const Keywords<int> CropModes;
extern const Keywords<int> Effects;
extern const Keywords<int> ArcStyles;
extern const Keywords<int> Charmaps;
extern const Keywords<gdHeifCodec> HeifCodecs;
extern const Keywords<gdHeifChroma> HeifChromas;

// A live image and its handle; as an argument, the image.
struct Live {
    Live(std::nullptr_t = nullptr) {}
    Live(gdImagePtr image, uint32_t handle) : image(image), handle(handle) {}
    operator gdImagePtr() const { return image; }
    gdImagePtr operator->() const { return image; }
    gdImagePtr image = nullptr;
    uint32_t handle = 0;
};

// The data an image reader reads, as a file that gd reads (none when it
// cannot be had), and its size in bytes.
struct Source {
    File file;
    uint64_t size = 0;
    bool bytes = false;   // a string's bytes, not a file
    std::string problem;  // why there is no file: "is not a regular file"
};

// The nine coefficients of a convolution, row by row.
struct Matrix {
    float rows[3][3] = {};
};

// An affine matrix in gd's order: the six numbers a b c d e f take the
// point x, y to a x + c y + e, b x + d y + f.
using Affine = std::array<double, 6>;

// The colours of a replacement, pair by pair: from[i] becomes to[i].
struct Replacements {
    std::vector<int> from, to;
};

// The radius of a circle that gdImageSquareToCircle makes: its image is
// twice the radius a side, and gd visits each of its pixels four times.
constexpr int32_t MaxCircleRadius = 4096;

// The variables of GdVariable, and a value to set one to.
enum class Setting { Debug, Version, DebugFile, None };
struct NamedVariable {
    Setting setting;
    std::string name;
};
struct NewValue {
    bool unsigned_;  // the value is an unsigned number
    int32_t number;
    std::string text;
};

// gd's ellipses multiply half the width by the square of half the height
// (and the other way round) in 64 bits: from half sizes of 2^21 on, that
// overflows.
constexpr int32_t MaxEllipse = 1 << 21;

namespace readers {

// Images
inline gdImagePtr Image(Call& c, int n) { return c.image(n); }
inline Live Handle(Call& c, int n) {
    uint32_t handle = 0;
    gdImagePtr im = c.image(n, &handle);
    return {im, handle};
}
Live TrueColourImage(Call& c, int n);
Live PaletteImage(Call& c, int n);
// Images of no more pixels than the budget (budget.h): what a function
// works on every pixel of, or copies.
Live BudgetedImage(Call& c, int n);
Live BudgetedTrueColourImage(Call& c, int n);
Live BudgetedPaletteImage(Call& c, int n);
gdImagePtr ImageOrNone(Call& c, int n);

// Unsigned numbers
inline int32_t Wrapping(Call& c, int n) { return c.number(n); }
// A coordinate, size or angle of the drawing functions.
inline int32_t Coordinate(Call& c, int n) { return c.number(n, MaxCoordinate); }
inline int32_t Axis(Call& c, int n) { return c.number(n, MaxEllipse); }
inline int32_t Positive(Call& c, int n) { return c.number(n, INT32_MAX); }
inline int32_t Channel(Call& c, int n) { return c.number(n, gdRedMax); }
inline int32_t Alpha(Call& c, int n) { return c.number(n, gdAlphaMax); }
inline int32_t Flag(Call& c, int n) { return c.number(n, 1); }
inline int32_t PngLevel(Call& c, int n) { return c.number(n, 9); }
inline int32_t Disposal(Call& c, int n) { return c.number(n, 3); }
inline int32_t Short(Call& c, int n) { return c.number(n, 65535); }
inline int32_t AvifSpeed(Call& c, int n) { return c.number(n, 10); }
int32_t PaletteSize(Call& c, int n);
inline int32_t UpToTen(Call& c, int n) { return c.number(n, 10); }
int32_t CircleRadius(Call& c, int n);
int32_t Transparent(Call& c, int n);
// A colour component of a lookup in the image's palette (or its packed
// colours): gd's nearest-colour search (closest, resolve, and the colour
// maps of a brush or tile) subtracts components in int and sums their
// squares in a 64-bit long, which both overflow beyond 2^30 (ParseUnsigned
// wraps numbers from 2^31 round to negative ones); a larger component
// rejects the call as a minus sign does. A true-colour image packs each
// component into 8 bits of an int (gd shifts it into place): there a
// component above 255 would spill into the next one and, from 2^15,
// beyond the int.
[[gnu::cold]] void BeyondTrueColour(Call& c, int n);
inline int32_t Component(Call& c, int n, gdImagePtr im) {
    int32_t component = c.number(n, (1 << 30) - 1);
    if (component > gdRedMax && c.ok() && gdImageTrueColor(im)) BeyondTrueColour(c, n);
    return component;
}
inline int32_t ColourOf(Call& c, int n, gdImagePtr im) { return c.colourOf(n, im); }
int32_t ResampledWidth(Call& c, int n, gdImagePtr im);
int32_t ResampledHeight(Call& c, int n, gdImagePtr im);

// Signed numbers
inline int32_t SignedCoordinate(Call& c, int n) { return c.coordinate(n); }
inline int32_t Signed(Call& c, int n) { return c.signedNumber(n, -INT32_MAX, INT32_MAX); }
inline int32_t Level(Call& c, int n) { return c.signedNumber(n, -255, 255); }
inline int32_t Quality(Call& c, int n) { return c.signedNumber(n); }
inline int32_t WebpQuality(Call& c, int n) { return c.signedNumber(n, -1, INT32_MAX); }
inline int32_t AvifQuality(Call& c, int n) { return c.signedNumber(n, -1, 100); }
int32_t HeifQuality(Call& c, int n);
inline int32_t ColourMap(Call& c, int n) { return c.signedNumber(n, -1, 1); }
inline int32_t Loops(Call& c, int n) { return c.signedNumber(n, -1, 65535); }

// Decimal numbers
inline double Real(Call& c, int n) { return c.real(n); }
inline double Finite(Call& c, int n) { return c.finite(n); }
float Coefficient(Call& c, int n);
double Percentage(Call& c, int n);
Affine AffineMatrix(Call& c, int n);

// Colours
inline int Colour(Call& c, int n) { return c.colour(n); }
inline int32_t ImageColour(Call& c, int n, gdImagePtr im) { return c.imageColour(n, im); }
int32_t PlainColour(Call& c, int n, gdImagePtr im);
int32_t CircleColour(Call& c, int n);

// Keywords
inline gdFontPtr Font(Call& c, int n) { return c.font(n); }
gdFontPtr FontOrNone(Call& c, int n);
inline int Gd2Format(Call& c, int n) { return c.gd2Format(n); }
inline gdInterpolationMethod Method(Call& c, int n) { return c.keyword(n, Methods); }
inline int CropMode(Call& c, int n) { return c.keyword(n, CropModes); }
inline int QuantMethod(Call& c, int n) { return c.keyword(n, QuantMethods); }
int Effect(Call& c, int n);
int ArcStyle(Call& c, int n);
inline gdHeifCodec HeifCodec(Call& c, int n) { return c.keyword(n, HeifCodecs); }
gdHeifChroma HeifChroma(Call& c, int n);

// Text and files
inline std::string Text(Call& c, int n) { return c.text(n); }
int Char(Call& c, int n);
inline std::string FileName(Call& c, int n) { return c.text(n); }
Source ImageFile(Call& c, int n);
Source ImageData(Call& c, int n);

// Stems
std::vector<gdPoint> Points(Call& c, int n);
inline std::string StemName(Call& c, int n) { return c.text(n); }
std::vector<int> Style(Call& c, int n);
inline std::vector<unsigned short> Chars16(Call& c, int n) { return c.chars16(n); }
std::vector<int> ImageColours(Call& c, int n, gdImagePtr im);
Replacements ColourPairs(Call& c, int n, gdImagePtr im);
Matrix Coefficients(Call& c, int n);
gdFTStringExtra FtexOptions(Call& c, int n);
std::string BoxStem(Call& c, int n);
std::string Box(Call& c, int n);

// The package's own
bool Unload(Call& c, int n);
NamedVariable VariableName(Call& c, int n);
NewValue VariableValue(Call& c, int n);

}  // namespace readers

// The reader of a kind.
template <Kind K>
struct ReaderOf;

#define KIND(name, reader, wording, fuzz)                         \
    template <>                                                   \
    struct ReaderOf<Kind::name> {                                 \
        template <typename... Context>                            \
        static auto read(Call& c, int n, Context... context) {    \
            return readers::reader(c, n, context...);             \
        }                                                         \
    };
#include "kinds.list"
