// Copies of whole images, made safely, and an owner for an image that is
// in no table (a scratch copy, or a result not yet handed out).
#pragma once

#include <gd.h>

#include <climits>
#include <cstdint>
#include <memory>

struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

// A copy of the image: pixels, palette and settings, its transparent
// colour and thickness included, but no brush and no tile (they are other
// images: the caller shares them or leaves them out). Null when gd has no
// memory for it.
gdImagePtr Duplicate(gdImagePtr im);

// The same copy as a true-colour image: a palette image's pixels become
// their palette entries' colours, those of its transparent colour fully
// transparent black, as gdImagePaletteToTrueColor makes them. Components
// beyond gd's colours count as the nearest of them (see InGdColours).
gdImagePtr TrueColourDuplicate(gdImagePtr im);

// Whether every palette entry is one of gd's colours: red, green and blue
// from 0 to 255, alpha from 0 to 127. gd packs entries into an int by
// shifting them and squares their differences in an int, which larger
// components overflow; a program can allocate components up to 2^30.
// True for a true-colour image.
bool InGdColours(gdImagePtr im);

// Brings every palette entry within gd's colours.
void ClampPalette(gdImagePtr im);

// The sizes gdImageCreateTrueColor allocates: it refuses others with a
// warning.
inline bool Allocatable(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= INT_MAX &&
           width <= INT_MAX / int64_t(sizeof(int)) && height <= INT_MAX / int64_t(sizeof(int*));
}
