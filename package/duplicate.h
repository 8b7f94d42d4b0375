// Copies of whole images, made safely, and an owner for an image that is
// in no table (a scratch copy, or a result not yet handed out).
#pragma once

#include <gd.h>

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
// transparent black, as gdImagePaletteToTrueColor makes them.
gdImagePtr TrueColourDuplicate(gdImagePtr im);
