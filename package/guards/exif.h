// The orientation that a JPEG's EXIF data gives (gd reads none).
//
// A camera stores its pixels as the sensor saw them and names in tag 0x0112
// of EXIF's first image directory (IFD0) how to turn them for viewing:
//   1 as stored            2 mirrored left to right   3 turned half round
//   4 mirrored top to bottom                          5 mirrored along the
//   diagonal from top left   6 turned a quarter clockwise   7 mirrored along
//   the other diagonal       8 turned a quarter anticlockwise
//
// Hostile input: every offset and count is checked against the data
// before it is followed, and nothing is read beyond what was given.
#pragma once

#include <cstddef>
#include <cstdio>

namespace exif {

// The orientation (1 to 8) in the payload of an APP1 segment (what follows
// its length: "Exif\0\0", then a TIFF header, II or MM, and IFD0), or 0 when
// the payload is no EXIF data or has no orientation from 1 to 8.
int Orientation(const unsigned char* payload, size_t size);

// The orientation of the JPEG data in file, from the first APP1 segment
// that holds EXIF data before the first scan, or 0; the file is rewound.
int JpegOrientation(FILE* file);

}  // namespace exif
