// The package's functions as the code knows them, from functions.list:
// an id for each, its signature, the call its body is given (Args), and
// the declarations of the bodies, one family to a unit; and the
// package's start-up and shutdown.
#pragma once

#include "arguments.h"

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

#define FUNCTION(name, signature, body) int body(Args<fn::name> c);
#define SHAPED(name, signature, shape, value) int shape(Args<fn::name> c, decltype(value));
#define UNTRACED(name, signature, body, load) int body(Args<fn::name> c);
#include "functions.list"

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
