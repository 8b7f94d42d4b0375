// What the boxes of an ISO base media file (HEIF, AVIF) say of the images
// it holds, read before gd reads it: the sizes that its items announce
// (ispe), and how its primary image is meant to be turned and mirrored
// (irot, imir), which gd's readers leave as stored.
//
// A file is a sequence of boxes: a size (4 bytes, big-endian; 1: an 8-byte
// size follows the type, 0: up to the end), a type of 4 characters, the
// contents. The images' properties are in the box meta (a full box: 4
// bytes of version and flags before its boxes): pitm names the primary
// item, iprp holds ipco, the properties (numbered from 1), and ipma, the
// properties of each item in the order they apply.
//
// Hostile input: every size, count and number is checked against what
// holds it before it is followed, and nothing is read beyond the data.
#pragma once

#include <cstdint>
#include <cstdio>

namespace bmff {

// An image's width and height in pixels; 0 x 0 for none.
struct Size {
    uint64_t width = 0, height = 0;
    uint64_t pixels() const { return width * height; }
};

struct Items {
    Size primary;        // the primary image's, as its ispe gives it (as stored)
    Size largest;        // of the largest image that a box announces: an ispe,
                         // the coded pictures of an HEVC configuration, a grid's
                         // or overlay's canvas
    uint64_t pixels = 0;  // the pixels of every item's image, together
    // How far into the file the items' data reach (iloc): the end of the
    // furthest extent in the file, and the length of the longest item's
    // extents together.
    uint64_t dataEnd = 0, longestItem = 0;
    int orientation = 1;  // the primary image's irot and imir as an EXIF orientation (exif.h)
};

// The items of the file; it is rewound.
Items Read(FILE* file);

// The orientation (1 to 8) that shows what orientation first shows after
// it, then shows as orientation next.
int Then(int first, int next);

}  // namespace bmff
