// TIFF's alpha read and written as the format says.
//
// A TIFF file names what its extra sample is (ExtraSamples, tag 338): 1
// associated alpha, whose colours are premultiplied by it; 2 unassociated
// alpha, colours as they are; 0 unspecified. gd's reader takes every
// picture through libtiff's RGBA reading, which gives premultiplied
// colours (premultiplying unassociated ones itself), as colours as they
// are; gd's writer writes colours as they are and names them associated.
// Other software then sees other colours wherever a pixel is partly
// transparent (191, 127, 64 at half alpha becomes 255, 253, 127 in
// ImageMagick, and the other way 96, 64, 32).
//
// So gd writes, and its file is named unassociated; gd reads an
// unassociated file named associated, so that libtiff passes its colours
// through, and an associated one as it is, its colours then divided by
// their alpha. But gd's own files (PHP's, and korvid's before) hold
// colours as they are under the name associated: in premultiplied data no
// colour exceeds its alpha, and where one does the file is taken as gd
// meant it. (Only a file whose partly transparent pixels are all darker
// than their alpha cannot tell; such a file of gd's comes back brighter.)
#pragma once

#include <gd.h>

#include <cstdint>
#include <cstdio>

namespace tiffalpha {

enum Meaning : uint16_t { Unspecified = 0, Associated = 1, Unassociated = 2 };

// Where the first directory of TIFF data (classic or BigTIFF) names its
// first extra sample.
struct ExtraSample {
    uint64_t at = 0;  // the offset of that value in the data; 0: none
    uint16_t meaning = Unspecified;
    bool little = true;  // the data's byte order
};

// The first extra sample of the TIFF data in file (rewound), or none.
ExtraSample Find(FILE* file);

// gd's image of the TIFF data in file, its alpha read as the file names
// it; none where gd reads none.
gdImagePtr Read(FILE* file);

// Names the alpha of TIFF data that gd wrote (size bytes at data)
// unassociated, as gd's colours are.
void NameUnassociated(unsigned char* data, size_t size);

}  // namespace tiffalpha
