// The pixel budget: the most pixels of an image that the gd 2 functions
// read or make, or work on every pixel of.
//
// gd makes an image of any size that its int holds, and works through all
// of it: a header of a few bytes, or a size that a program computed, can
// cost gigabytes and minutes. Every check of an image's size against the
// budget goes through here, whatever makes the image (a reader of any
// format, a scale, a rotation, a crop, a copy, a conversion). Where a
// format stores its pixels as they are, its data bounds them as well
// (announced.h); the budget bounds what compression could make of a few
// bytes.
//
// The budget is the environment variable KORVID_MAX_PIXELS, read at every
// check (a program sets it for a stretch with VALUE(..., ..., 'ENVIRONMENT')),
// or DefaultPixels while it is unset, empty or not a number of pixels.
#pragma once

#include <cstdint>
#include <string>

namespace budget {

// 2^27 = 134217728: a photograph of the largest cameras (102 megapixels)
// with nearly a third to spare, an A3 page scanned at 600 dpi (70
// megapixels). gd's true-colour
// image of that many pixels takes 512 MiB, a reader about twice that at
// its peak, and nothing korvid does with it takes a minute.
constexpr uint64_t DefaultPixels = uint64_t(1) << 27;

// gd counts an image's pixels in an int: a larger budget is this one.
constexpr uint64_t MostPixels = INT32_MAX;

// The work of a call whose cost grows with more than an image's pixels (a
// blur's taps) may take this many steps for each pixel of the budget.
constexpr uint64_t StepsPerPixel = 16;

// The budget in force.
uint64_t Pixels();

// Whether an image of width x height pixels, each counted weight times
// (a reader that takes several times the memory of the others), is within
// the budget.
bool Within(uint64_t width, uint64_t height, uint64_t weight = 1);

// Whether work of steps steps is within StepsPerPixel times the budget.
bool WorkWithin(uint64_t steps);

// The budget as a message names it: "the budget of 134217728 pixels
// (KORVID_MAX_PIXELS)", and why it is the default when the variable holds
// no number of pixels.
std::string Named();

// An image's size as a message gives it: "20000 x 20000 pixels (400000000)".
std::string Area(uint64_t width, uint64_t height);

}  // namespace budget
