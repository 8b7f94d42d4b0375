// XPM images, read by korvid itself from libXpm's image of the file.
//
// gd's own reader takes a file name, which libXpm opens itself (and pipes
// through gzip when it ends in ".gz"); it hands libXpm a description of
// the file it never set, lets the pixels of a colour it does not know take
// whatever index its memory held, reads 12-bit components as 10-bit ones,
// and names its transparent entry in a way that writes the image's
// thickness away. Here libXpm reads a copy of the data in a file of
// memory, and the image is made of what it gives.
#pragma once

#include <gd.h>

#include <cstdio>

namespace xpm {

// The palette image of the XPM data that the file holds from where it is
// to its end, or none.
gdImagePtr Read(FILE* file);

}  // namespace xpm
