// The table of live images: the only way from a handle to a gd image.
//
// Handles are small decimal numbers, issued from 1 upward and never reused,
// so a destroyed handle can never come to name a newer image. The table
// also knows which images use which other image as brush or tile, so that
// destroying an image clears those settings instead of leaving gd a
// dangling pointer.
#pragma once

#include <gd.h>

#include <cstdint>

namespace images {

// Highest handle ever issued; REXX compares longer numbers only to its
// NUMERIC DIGITS precision.
constexpr uint32_t MaxHandle = 999999999;

// Takes ownership of image and gives its handle, or 0 (the image destroyed)
// when no more handles can be issued. A null image gives 0.
uint32_t Add(gdImagePtr image);

// The live image of a handle, or null.
gdImagePtr Find(uint32_t handle);

// Destroys the image, clearing it as brush or tile of every image using it.
void Destroy(uint32_t handle);

// gdImageSetBrush / gdImageSetTile, with the reference recorded.
void SetBrush(uint32_t image, uint32_t brush);
void SetTile(uint32_t image, uint32_t tile);

// Gives the image copy the brush and tile of source (the same images, with
// the references recorded), as a copy of source's settings holds them.
void ShareUses(uint32_t source, uint32_t copy);

// After the image has been converted in place between palette and true
// colour: gd maps a palette brush's or tile's colours into a palette
// image when it is set, so every brush and tile setting that the image
// takes part in, on either side, is made again.
void Converted(uint32_t handle);

// Number of live images.
size_t Count();

// Destroys every live image: what a program left when it ended.
void DestroyAll();

}  // namespace images
