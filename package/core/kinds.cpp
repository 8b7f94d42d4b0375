// The kinds of argument: the keyword tables, what the reference and the
// fuzzer take from kinds.list, and the readers that are more than one of
// the call's conversions.
#include "kinds.h"

#include "budget.h"

#include <gdfontg.h>
#include <gdfontl.h>
#include <gdfontmb.h>
#include <gdfonts.h>
#include <gdfontt.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

// ---------------------------------------------------------------------------
// Keyword tables

const Keywords<int> Colours = {
    {"GDSTYLED", gdStyled},   {"GDBRUSHED", gdBrushed},         {"GDBSTYLEDBRUSH", gdStyledBrushed},
    {"GDTILED", gdTiled},     {"GDTRANSPARENT", gdTransparent}, {"GDANTIALIASED", gdAntiAliased},
};

const Keywords<gdFontPtr (*)()> Fonts = {
    {"GDFONTLARGE", gdFontGetLarge},           {"GDFONTTINY", gdFontGetTiny},
    {"GDFONTSMALL", gdFontGetSmall},           {"GDFONTMEDIUMBOLD", gdFontGetMediumBold},
    {"GDFONTGIANT", gdFontGetGiant},
};

const Keywords<int> Gd2Formats = {{"GD2RAW", GD2_FMT_RAW}, {"GD2COMPRESSED", GD2_FMT_COMPRESSED}};

// gd's interpolation methods, in the order of its enum.
const Keywords<gdInterpolationMethod> Methods = {
    {"GDDEFAULT", GD_DEFAULT},
    {"GDBELL", GD_BELL},
    {"GDBESSEL", GD_BESSEL},
    {"GDBILINEARFIXED", GD_BILINEAR_FIXED},
    {"GDBICUBIC", GD_BICUBIC},
    {"GDBICUBICFIXED", GD_BICUBIC_FIXED},
    {"GDBLACKMAN", GD_BLACKMAN},
    {"GDBOX", GD_BOX},
    {"GDBSPLINE", GD_BSPLINE},
    {"GDCATMULLROM", GD_CATMULLROM},
    {"GDGAUSSIAN", GD_GAUSSIAN},
    {"GDGENERALIZEDCUBIC", GD_GENERALIZED_CUBIC},
    {"GDHERMITE", GD_HERMITE},
    {"GDHAMMING", GD_HAMMING},
    {"GDHANNING", GD_HANNING},
    {"GDMITCHELL", GD_MITCHELL},
    {"GDNEARESTNEIGHBOUR", GD_NEAREST_NEIGHBOUR},
    {"GDPOWER", GD_POWER},
    {"GDQUADRATIC", GD_QUADRATIC},
    {"GDSINC", GD_SINC},
    {"GDTRIANGLE", GD_TRIANGLE},
    {"GDWEIGHTED4", GD_WEIGHTED4},
    {"GDLINEAR", GD_LINEAR},
    {"GDLANCZOS3", GD_LANCZOS3},
    {"GDLANCZOS8", GD_LANCZOS8},
    {"GDBLACKMANBESSEL", GD_BLACKMAN_BESSEL},
    {"GDBLACKMANSINC", GD_BLACKMAN_SINC},
    {"GDQUADRATICBSPLINE", GD_QUADRATIC_BSPLINE},
    {"GDCUBICSPLINE", GD_CUBIC_SPLINE},
    {"GDCOSINE", GD_COSINE},
    {"GDWELSH", GD_WELSH},
};

// gd's quantization methods but libimagequant's (GD_QUANT_LIQ), which
// korvid's gd is built without: its default is then GD_QUANT_JQUANT.
const Keywords<int> QuantMethods = {
    {"GDQUANTDEFAULT", GD_QUANT_DEFAULT},
    {"GDQUANTJQUANT", GD_QUANT_JQUANT},
    {"GDQUANTNEUQUANT", GD_QUANT_NEUQUANT},
};

const Keywords<int> CropModes = {
    {"GDCROPDEFAULT", GD_CROP_DEFAULT}, {"GDCROPTRANSPARENT", GD_CROP_TRANSPARENT},
    {"GDCROPBLACK", GD_CROP_BLACK},     {"GDCROPWHITE", GD_CROP_WHITE},
    {"GDCROPSIDES", GD_CROP_SIDES},
};

const Keywords<int> Effects = {
    {"GDEFFECTREPLACE", gdEffectReplace}, {"GDEFFECTALPHABLEND", gdEffectAlphaBlend},
    {"GDEFFECTNORMAL", gdEffectNormal},   {"GDEFFECTOVERLAY", gdEffectOverlay},
    {"GDEFFECTMULTIPLY", gdEffectMultiply},
};

const Keywords<int> ArcStyles = {
    {"GDPIE", gdPie},         {"GDARC", gdArc},       {"GDCHORD", gdChord},
    {"GDNOFILL", gdNoFill},   {"GDEDGED", gdEdged},
};

const Keywords<int> Charmaps = {
    {"GDFTEXUNICODE", gdFTEX_Unicode},
    {"GDFTEXSHIFTJIS", gdFTEX_Shift_JIS},
    {"GDFTEXBIG5", gdFTEX_Big5},
    {"GDFTEXADOBECUSTOM", gdFTEX_Adobe_Custom},
};

const Keywords<gdHeifCodec> HeifCodecs = {
    {"GDHEIFCODECHEVC", GD_HEIF_CODEC_HEVC},
    {"GDHEIFCODECAV1", GD_HEIF_CODEC_AV1},
};

const Keywords<gdHeifChroma> HeifChromas = {
    {"GDHEIFCHROMA420", GD_HEIF_CHROMA_420},
    {"GDHEIFCHROMA422", GD_HEIF_CHROMA_422},
    {"GDHEIFCHROMA444", GD_HEIF_CHROMA_444},
};

// ---------------------------------------------------------------------------
// The list of kinds

namespace {

template <typename Value>
std::vector<const char*> WordsOf(const Keywords<Value>& table) {
    std::vector<const char*> words;
    for (const Keyword<Value>& row : table.rows()) words.push_back(row.word);
    return words;
}

}  // namespace

const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
#define KIND(name, reader, wording, fuzz) {Kind::name, #name, wording, fuzz, nullptr},
#define KEYWORDS(name, reader, table, wording, fuzz) \
    {Kind::name, #name, wording, fuzz, [] { return WordsOf(table); }},
#include "kinds.list"
    };
    return kinds;
}

// ---------------------------------------------------------------------------
// Readers

namespace readers {

namespace {

Live ImageOfKind(Call& c, int n, bool trueColour) {
    Live im = Handle(c, n);
    if (c.ok() && bool(gdImageTrueColor(im.image)) != trueColour)
        c.fail(n, trueColour ? "is a palette image, not a true-colour one"
                             : "is a true-colour image, not a palette one");
    return im;
}

// The image of argument n, refused when it has more pixels than the
// budget.
Live Budgeted(Call& c, int n, Live im) {
    if (c.ok() && !budget::Within(gdImageSX(im.image), gdImageSY(im.image)))
        c.refuse(n, "has " + budget::Area(gdImageSX(im.image), gdImageSY(im.image)) + ", more than " +
                        budget::Named());
    return im;
}

}  // namespace

// A conversion to the kind an image already is converts nothing.
Live TrueColourImage(Call& c, int n) { return ImageOfKind(c, n, true); }
Live PaletteImage(Call& c, int n) { return ImageOfKind(c, n, false); }
Live BudgetedImage(Call& c, int n) { return Budgeted(c, n, Handle(c, n)); }
Live BudgetedTrueColourImage(Call& c, int n) { return Budgeted(c, n, ImageOfKind(c, n, true)); }
Live BudgetedPaletteImage(Call& c, int n) { return Budgeted(c, n, PaletteImage(c, n)); }

gdImagePtr ImageOrNone(Call& c, int n) {
    bool none = c.omitted(n) || c.arg(n).strlength == 0;
    return none ? nullptr : Image(c, n);
}

// The colours of a palette that a conversion makes.
int32_t PaletteSize(Call& c, int n) {
    int32_t colours = c.number(n, gdMaxColors);
    if (c.ok() && colours == 0) c.fail(n, "is 0; a palette holds 1 to 256 colours");
    return colours;
}

int32_t CircleRadius(Call& c, int n) {
    int32_t radius = c.number(n, MaxCircleRadius);
    if (c.ok() && radius == 0) c.fail(n, "is 0");
    return radius;
}

// A number from 2^31 wraps round to a negative index, and gd takes -1 to
// clear the transparent entry: such an index is rejected as "-1" is.
int32_t Transparent(Call& c, int n) {
    int32_t index = c.number(n);
    if (c.ok() && index < 0) c.fail(n, "is more than " + std::to_string(INT32_MAX));
    return index;
}

void BeyondTrueColour(Call& c, int n) {
    c.refuse(n, "is more than 255, the largest component of a true-colour image");
}

namespace {

// gd resamples every pixel of the destination rectangle, also those off
// the image, each from its share of the source rectangle, which it walks
// in float steps of one pixel (they stop advancing at 2^24). A rectangle
// more than four times the size of its image, in either direction, could
// only make it run long (resampling to 100000 x 100000 takes minutes), so
// a size is at most that, and at most 2^24.
constexpr int64_t MaxResampled = 1 << 24;

int32_t ResampledSize(Call& c, int n, gdImagePtr im, bool across) {
    int32_t size = c.number(n);
    if (!c.ok()) return 0;
    int64_t most = 4 * int64_t(across ? gdImageSX(im) : gdImageSY(im));
    std::string bound = std::to_string(most) + ", four times the image's " + (across ? "width" : "height");
    if (most > MaxResampled) most = MaxResampled, bound = std::to_string(most);
    if (size < 0 || size > most) c.refuse(n, "is more than " + bound);
    return size;
}

// A coefficient within +-1e30, where gd's sums of nine colour channels
// times coefficients (in float) stay finite, so that no infinity meets
// another and makes a NaN of a pixel.
bool Bounded(double value) { return std::fabs(value) <= 1e30; }

}  // namespace

int32_t ResampledWidth(Call& c, int n, gdImagePtr im) { return ResampledSize(c, n, im, true); }
int32_t ResampledHeight(Call& c, int n, gdImagePtr im) { return ResampledSize(c, n, im, false); }

float Coefficient(Call& c, int n) {
    double value = c.finite(n);
    if (!Bounded(value)) {
        c.fail(n, "is not a number from -1e30 to 1e30");
        return 0;
    }
    return float(value);
}

double Percentage(Call& c, int n) {
    double percentage = c.real(n);
    if (c.ok() && !(percentage >= 0 && percentage <= 100))
        c.fail(n, "is not a percentage from 0 to 100");
    return percentage;
}

// Six words separated by blanks, each of them wholly a decimal number
// ("1,5" and "3x" are none) and finite. Every character counts: a NUL is
// no blank.
Affine AffineMatrix(Call& c, int n) {
    Affine matrix{};
    if (!c.ok()) return matrix;
    std::string_view text = c.bytes(n);
    size_t count = 0;
    bool numbers = true;
    for (size_t at = 0; numbers && at < text.size();) {
        if (text[at] == ' ' || text[at] == '\t') {
            ++at;
            continue;
        }
        size_t end = std::min(text.find_first_of(" \t", at), text.size());
        std::string word(text.substr(at, end - at));
        size_t used = 0;
        double value = ParseReal(word, &used);
        bool spaced = word[0] >= '\t' && word[0] <= '\r';  // which ParseReal would skip
        numbers = count < matrix.size() && !spaced && used == word.size();
        if (numbers) matrix[count++] = value;
        at = end;
    }
    if (!numbers || count != matrix.size()) c.fail(n, "is not six numbers separated by blanks");
    for (double value : matrix)
        if (c.ok() && !std::isfinite(value)) c.fail(n, "holds a number too large to be finite");
    return matrix;
}

// The anti-aliasing colour and the colour it does not blend with are
// plain colours: gd draws GDANTIALIASED in the anti-aliasing colour, so
// that colour as a keyword (GDANTIALIASED itself above all) would recurse
// for ever. On a palette image a palette index, on a true-colour image a
// packed colour.
int32_t PlainColour(Call& c, int n, gdImagePtr im) {
    const RXSTRING& argument = c.arg(n);
    if (c.ok() && !StartsWithDigit(argument) && ParseColour(argument) < 0)
        c.fail(n, "is a colour keyword; anti-aliasing takes a plain colour");
    return c.number(n, im && !gdImageTrueColor(im) ? gdMaxColors - 1 : INT32_MAX);
}

// gd draws text on a circle in the colour as it is.
int32_t CircleColour(Call& c, int n) {
    const RXSTRING& argument = c.arg(n);
    if (c.ok() && !StartsWithDigit(argument) && ParseColour(argument) < 0)
        c.fail(n, "is a colour keyword; gd draws text on a circle in a plain colour");
    return c.number(n, INT32_MAX);
}

// libheif takes qualities from 0 to 100 (gd gives it 80 for -1), and gd
// asks for lossless coding with 200.
int32_t HeifQuality(Call& c, int n) {
    int32_t quality = c.signedNumber(n);
    if (c.ok() && quality != 200 && (quality < -1 || quality > 100))
        c.fail(n, "is not -1, a number from 0 to 100, or 200");
    return quality;
}

// Chroma subsampling as gd passes it to libheif: "420", "422" or "444",
// or the keyword of one.
gdHeifChroma HeifChroma(Call& c, int n) {
    const RXSTRING& argument = c.arg(n);
    if (!c.ok()) return GD_HEIF_CHROMA_444;
    for (const Keyword<gdHeifChroma>& row : HeifChromas.rows())
        if (argument.strptr && argument.strlength == 3 && memcmp(argument.strptr, row.value, 3) == 0)
            return row.value;
    if (const Keyword<gdHeifChroma>* row = HeifChromas.match(argument)) return row->value;
    c.fail(n, "is not 420, 422, 444 or one of GDHEIFCHROMA420, GDHEIFCHROMA422 or GDHEIFCHROMA444");
    return GD_HEIF_CHROMA_444;
}

// The font cell functions give -1 for anything but a font keyword.
gdFontPtr FontOrNone(Call& c, int n) { return c.ok() ? ParseFont(c.arg(n)) : nullptr; }

// A blending mode: 0 or 1 (blending off or on), or an effect's keyword.
int Effect(Call& c, int n) {
    if (!StartsWithDigit(c.arg(n))) return c.keyword(n, Effects);
    int32_t flag = c.number(n);
    if (c.ok() && flag != 0 && flag != 1)
        c.fail(n, "is not 0, 1 or a keyword GDEFFECTREPLACE, GDEFFECTALPHABLEND, GDEFFECTNORMAL, "
                  "GDEFFECTOVERLAY or GDEFFECTMULTIPLY");
    return flag;
}

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// An arc's style: a number, or keywords separated by blanks, whose flags
// add up ("GDCHORD GDNOFILL GDEDGED").
int ArcStyle(Call& c, int n) {
    std::string text = c.text(n);
    if (!c.ok()) return 0;
    if (StartsWithDigit(c.arg(n))) return c.number(n);
    int style = 0;
    for (size_t at = 0; at < text.size();) {
        if (Blank(text[at])) {
            ++at;
            continue;
        }
        size_t end = std::find_if(text.begin() + at, text.end(), Blank) - text.begin();
        RXSTRING word{end - at, &text[at]};
        const Keyword<int>* keyword = ArcStyles.match(word);
        if (!keyword) {
            c.fail(n, "is neither a number nor keywords GDPIE, GDARC, GDCHORD, GDNOFILL, GDEDGED");
            return 0;
        }
        style |= keyword->value;
        at = end;
    }
    return style;
}

// The character's code; "" gives its terminator, 0.
int Char(Call& c, int n) { return static_cast<unsigned char>(c.text(n)[0]); }

// Only a regular file: gd's readers read a device or a pipe until it ends,
// and /dev/zero never does (the XBM reader takes its lines of NULs for ever).
Source ImageFile(Call& c, int n) {
    errno = 0;
    Source source;
    source.file = c.open(n, "rb");
    struct stat info;
    if (!source.file) {
        source.problem = errno ? std::string("could not be opened: ") + strerror(errno) : "names no file";
    } else if (fstat(fileno(source.file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
        source.size = uint64_t(info.st_size);
    } else {
        source.file.reset();
        source.problem = "is not a regular file";
    }
    return source;
}

namespace {

// A string's bytes, NULs included, read as a file: the same readers and
// the same checks as for files. The stream behaves as a file does where
// gd relies on it: a seek beyond the end succeeds and the next read finds
// the end (fmemopen refuses such a seek, and gd's GD2 reader then reads on
// from where it was).
struct Cursor {
    std::string_view bytes;
    uint64_t at = 0;
};

ssize_t ReadCursor(void* cookie, char* buffer, size_t size) {
    Cursor* cursor = static_cast<Cursor*>(cookie);
    if (cursor->at >= cursor->bytes.size()) return 0;
    size_t n = std::min<uint64_t>(size, cursor->bytes.size() - cursor->at);
    memcpy(buffer, cursor->bytes.data() + cursor->at, n);
    cursor->at += n;
    return ssize_t(n);
}

int SeekCursor(void* cookie, off64_t* offset, int whence) {
    Cursor* cursor = static_cast<Cursor*>(cookie);
    int64_t base = whence == SEEK_SET ? 0
                   : whence == SEEK_CUR ? int64_t(cursor->at)
                                        : int64_t(cursor->bytes.size());
    if (*offset < -base || *offset > INT64_MAX - base) return -1;
    cursor->at = uint64_t(base + *offset);
    *offset = off64_t(cursor->at);
    return 0;
}

int CloseCursor(void* cookie) {
    delete static_cast<Cursor*>(cookie);
    return 0;
}

}  // namespace

Source ImageData(Call& c, int n) {
    Source source;
    source.bytes = true;
    std::string_view bytes = c.bytes(n);
    source.size = bytes.size();
    source.problem = "could not be read as a file";
    if (bytes.empty()) source.problem = "is empty";
    Cursor* cursor = bytes.empty() ? nullptr : new (std::nothrow) Cursor{bytes};
    if (!cursor) return source;
    source.file.reset(fopencookie(cursor, "rb", {ReadCursor, nullptr, SeekCursor, CloseCursor}));
    if (!source.file) delete cursor;
    else source.problem.clear();
    return source;
}

// The vertices of the stems n (x) and n + 1 (y) hold coordinates from 0 to
// MaxCoordinate; the first that does not is reported as the element it
// came from.
std::vector<gdPoint> Points(Call& c, int n) {
    std::vector<gdPoint> points = c.points(n, n + 1);
    auto bad = [](int value) { return value < 0 || value > MaxCoordinate; };
    for (size_t i = 0; c.ok() && i < points.size(); ++i) {
        if (bad(points[i].x) || bad(points[i].y)) {
            int stem = bad(points[i].x) ? n : n + 1;
            std::string element = c.text(stem) + std::to_string(i + 1);
            c.refuse(stem, "has a coordinate out of range in " + element,
                     "Variable: " + element + " invalid");
        }
    }
    return points;
}

// A style gd can draw: at least one element, and none that makes gd take
// the next element in its place (it reads past the style's end from the last).
std::vector<int> Style(Call& c, int n) {
    std::vector<int> style = c.colours(n);
    if (!c.ok()) return style;
    std::string stem = c.text(n);
    if (style.empty()) c.refuse(n, "counts 0 in " + stem + "0; a style needs at least one element");
    for (size_t i = 0; c.ok() && i < style.size(); ++i) {
        if (style[i] == gdStyled || style[i] == gdStyledBrushed)
            c.refuse(n, "has " + std::string(style[i] == gdStyled ? "GDSTYLED" : "GDBSTYLEDBRUSH") +
                            " in " + stem + std::to_string(i + 1) +
                            ", which cannot be an element of a style");
    }
    return style;
}

namespace {

// The colours of the stem n, each a colour of the image as imageColour
// reads one.
std::vector<int> ColoursOf(Call& c, int n, gdImagePtr im) {
    std::vector<int32_t> colours = c.numbers(n);
    std::string stem = c.text(n);
    for (size_t i = 0; c.ok() && i < colours.size(); ++i) {
        std::string element = stem + std::to_string(i + 1);
        if (colours[i] < 0) c.fail(n, "has a number beyond 2147483647 in " + element);
        else if (!gdImageTrueColor(im) && colours[i] >= gdImageColorsTotal(im))
            c.fail(n, "has " + std::to_string(colours[i]) + " in " + element + ", not one of the " +
                          std::to_string(gdImageColorsTotal(im)) + " colours of the image's palette");
    }
    return colours;
}

}  // namespace

std::vector<int> ImageColours(Call& c, int n, gdImagePtr im) {
    std::vector<int> colours = ColoursOf(c, n, im);
    if (c.ok() && colours.empty()) c.fail(n, "counts 0 in " + c.text(n) + "0; it needs a colour");
    return colours;
}

Replacements ColourPairs(Call& c, int n, gdImagePtr im) {
    Replacements pairs{ColoursOf(c, n, im), ColoursOf(c, n + 1, im)};
    if (c.ok() && pairs.from.size() != pairs.to.size())
        c.fail(n + 1, "counts " + std::to_string(pairs.to.size()) + " colours where " + c.text(n) +
                          " counts " + std::to_string(pairs.from.size()));
    return pairs;
}

Matrix Coefficients(Call& c, int n) {
    Matrix matrix;
    std::vector<double> elements = c.reals(n, 9);
    for (size_t i = 0; c.ok() && i < elements.size(); ++i) {
        if (Bounded(elements[i])) matrix.rows[i / 3][i % 3] = float(elements[i]);
        else c.fail(n, "has " + c.text(n) + std::to_string(i + 1) + " beyond -1e30 to 1e30");
    }
    return matrix;
}

namespace {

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

}  // namespace

// The options of GdImageStringFTEx from the stem's tails; none set, none given.
gdFTStringExtra FtexOptions(Call& c, int n) {
    gdFTStringExtra options{};
    if (!c.ok()) return options;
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

namespace {

bool IsStem(const std::string& name) { return !name.empty() && name.back() == '.'; }

}  // namespace

// GdImageStringTTF's stem: the interface's own message when it is none.
std::string BoxStem(Call& c, int n) {
    std::string stem = c.text(n);
    if (c.ok() && !IsStem(stem))
        c.refuse(n, "is not a stem",
                 "Argument " + std::to_string(n) + " is not a stem. Must end in '.'");
    return stem;
}

std::string Box(Call& c, int n) {
    std::string stem = c.text(n);
    if (c.ok() && !IsStem(stem)) c.fail(n, "is not a stem (a name ending in a period)");
    return stem;
}

// Exactly UNLOAD, case ignored.
bool Unload(Call& c, int n) {
    const RXSTRING& word = c.arg(n);
    return word.strptr && word.strlength == 6 && CompareNoCase(word.strptr, "UNLOAD", 6) == 0;
}

// The first name of which the argument is a leading part, case and all.
NamedVariable VariableName(Call& c, int n) {
    static const struct {
        const char* name;
        Setting setting;
    } names[] = {{"DEBUG", Setting::Debug}, {"VERSION", Setting::Version},
                 {"DEBUGFILE", Setting::DebugFile}};
    const RXSTRING& name = c.arg(n);
    size_t length = name.strptr ? name.strlength : 0;
    for (const auto& row : names)
        if (length <= strlen(row.name) && (length == 0 || memcmp(name.strptr, row.name, length) == 0))
            return {row.setting, c.text(n)};
    return {Setting::None, c.text(n)};
}

// Both readings of the value: which one counts depends on the variable.
NewValue VariableValue(Call& c, int n) {
    NewValue value{false, 0, c.text(n)};
    value.unsigned_ = ParseUnsigned(&c.arg(n), &value.number) == 0;
    return value;
}

}  // namespace readers
