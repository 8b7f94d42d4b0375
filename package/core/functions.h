// The package's functions as the code knows them, from functions.list:
// an id for each, its signature, the call its body is given (Args), and
// the declarations of the bodies, one family to a unit; and the
// package's start-up and shutdown.
#pragma once

#include "announced.h"
#include "arguments.h"
#include "detect.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace fn {

enum Id : uint16_t {
#define FUNCTION(name, signature, body) name,
#define SHAPED(name, signature, shape, value) name,
#define UNTRACED(name, signature, body, load) name,
#include "functions.list"
};

constexpr std::string_view Signatures[] = {
#define FUNCTION(name, signature, body) signature,
#define SHAPED(name, signature, shape, value) signature,
#define UNTRACED(name, signature, body, load) signature,
#include "functions.list"
};

}  // namespace fn

template <fn::Id F, size_t... I>
Arguments<KindAt(fn::Signatures[F], int(I) + 1)...> ArgumentsOf(std::index_sequence<I...>);

// The call of the function F: its arguments of the kinds its row names.
// Functions whose arguments are of the same kinds, in the same order, have
// the same Args: a shape serves them all.
template <fn::Id F>
using Args = decltype(ArgumentsOf<F>(
    std::make_index_sequence<size_t(signature::Count(fn::Signatures[F]).maximum)>()));

// drawing.cpp: gdImageFilledRectangle's pixels, a row at a time where gd
// would only store the colour (GdImageFilledRectangle's row).
void FilledRectangle(gdImagePtr im, int x1, int y1, int x2, int y2, int colour);

#define FUNCTION(name, signature, body) int body(Args<fn::name> c);
#define SHAPED(name, signature, shape, value) int shape(Args<fn::name> c, decltype(value));
#define UNTRACED(name, signature, body, load) int body(Args<fn::name> c);
#include "functions.list"

namespace lazy {
struct Library;
}

// reading.cpp: what korvid checks before gd's reader of a format reads
// data, for the readers of every family.
struct Guard {
    detect::Format format;
    announced::HeaderOf header;
    const lazy::Library* library;  // the format's, loaded on first use; null: none
    // How many pixels of the pixel budget (budget.h) a pixel of the image
    // counts; 0: no budget (the readers of gd's 1.8 interface).
    uint64_t weight;
};

// Guarded: gd's image of the data, read by read once the data holds what
// its header announces and its image is within the budget (Admitted);
// none otherwise, or when gd reads none (Explained). Whenever there is no
// image, a line says why while KORVID_EXPLAIN is set; Unopened says it for
// data that is no file (Source::problem).
bool Admitted(Reply& c, const Source& data, const Guard& guard);
gdImagePtr Explained(Reply& c, gdImagePtr im, const Source& data, const Guard& guard);
template <typename Read>
gdImagePtr Guarded(Reply& c, const Source& data, const Guard& guard, Read read) {
    return Admitted(c, data, guard) ? Explained(c, read(data.file.get()), data, guard) : nullptr;
}
gdImagePtr Unopened(Reply& c, const Source& data);
// The format, width and height of the data, as gd would read them,
// without its pixels: "PNG 640 480", what its header announces when the
// data can hold it; "" otherwise, and then why while KORVID_EXPLAIN is set.
int Information(Reply& c, const Source& data);

// drawing_gd2.cpp: the most pixels one drawing call may have gd visit on
// the image, or off it.
int64_t DrawingBudget(gdImagePtr im);

// reading.cpp: how the picture of the data is meant to be shown, as an
// EXIF orientation: a JPEG's by its EXIF data, an AVIF's or HEIF's by the
// irot and imir of its primary image; 0 for none, and for other formats.
int ShownOrientation(const Source& data);

// text.cpp: TrueType fonts by file again, as at start-up (GdFTUseFontConfig).
void ResetFontNames();

// control.cpp: the hooks that the runtime calls at start-up and shutdown.
int InitialisePackage();
int ShutdownPackage();
