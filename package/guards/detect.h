// Which image format a file or string holds, found from its first bytes
// (never from a name).
//
// Strong signatures first: PNG, JPEG, GIF, BMP, WebP, TIFF, GD2, GD (the
// signatures of gd 2's GD files; a gd 1 GD file has none), XPM (the
// "/* XPM */" of XPM 3, or XPM 2's "! XPM2"), XBM (its first "#define"
// after blanks and comments). WBMP and TGA have no signature:
// their headers are tried, WBMP's first (type 0 and fixed header 0, as gd
// writes them, and the data for its rows), then TGA's (a kind gd reads).
#pragma once

#include <cstddef>
#include <cstdint>

namespace detect {

enum class Format { None, Png, Jpeg, Gif, Bmp, Webp, Tiff, Gd2, Gd, Xpm, Xbm, Wbmp, Tga };

// How many first bytes Detect looks at, at most.
constexpr size_t HeadSize = 256;

// The format of data whose first bytes are head[0..n) (n: at most
// HeadSize, fewer when the data is shorter) and whose whole size is size.
Format Detect(const unsigned char* head, size_t n, uint64_t size);

// "PNG", "JPEG", ... or "none".
const char* Name(Format format);

}  // namespace detect
