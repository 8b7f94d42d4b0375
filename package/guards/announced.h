// What an image file's header announces, read before gd reads the file.
//
// gd allocates the image that a header announces and works through all of
// it, making up what the file does not hold: a few bytes can cost it
// gigabytes and seconds. Each function reads its format's header: the
// image's width and height, and the least number of bytes that data of
// the format must hold for them where the format bounds it. Those bounds
// are exact where the format stores its pixels as they are (BMP, TGA, WBMP,
// XBM, GD, raw GD2, uncompressed TIFF) and hard where its compression has
// a limit (deflate for PNG and GD2, LZW for GIF, TGA's RLE packets); what
// compression could make of a few bytes beyond them, the pixel budget
// bounds (budget.h).
#pragma once

#include <cstdint>
#include <cstdio>

namespace announced {

struct Header {
    // 0 x 0 when no size was found: gd then decides.
    uint64_t width = 0, height = 0;
    // The least number of bytes of data that holds what the header
    // announces; 0 when the format gives no bound.
    uint64_t least = 0;
    // The largest image that a part of the data announces, where that is
    // larger than the image and gd's library decodes it whole (a HEIF
    // file's tiles, the coded size of its pictures): within the budget too.
    uint64_t partWidth = 0, partHeight = 0;
    // Set for a header that must not reach gd at all, whatever the data
    // holds (it would keep gd working far beyond the image): what is wrong
    // with it, as a message goes on after "holds BMP data ".
    const char* wrong = nullptr;
};

// Each reads the header from the start of the file and goes back there.
using HeaderOf = Header (*)(FILE*);

Header Png(FILE* file);
Header Jpeg(FILE* file);
Header Gd(FILE* file);
Header Gd2(FILE* file);
Header Xbm(FILE* file);
Header Wbmp(FILE* file);
Header Gif(FILE* file);
Header Bmp(FILE* file);
Header Tga(FILE* file);
Header Webp(FILE* file);
Header Tiff(FILE* file);
Header Xpm(FILE* file);
Header Avif(FILE* file);
Header Heif(FILE* file);

// The JPEG header as gd's 1.8 reader takes it: as Jpeg, and above 16
// megapixels a byte for every 4096 pixels (libjpeg makes up the rows that
// the data does not hold; photographs take well over that).
Header JpegPhoto(FILE* file);

}  // namespace announced
