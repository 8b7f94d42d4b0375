#include "announced.h"
#include "bmff.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace announced {
namespace {

// deflate packs at most about 1032 bytes into one; twice that is allowed.
constexpr uint64_t MostDeflated = 2064;

// Reads the first n bytes of the file, and goes back to its start.
bool Head(FILE* file, unsigned char* head, size_t n) {
    bool read = fread(head, 1, n, file) == n;
    rewind(file);
    return read;
}

uint32_t Word(const unsigned char* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t Long(const unsigned char* at) { return Word(at) << 16 | Word(at + 2); }
// Least significant byte first.
uint32_t LeWord(const unsigned char* at) { return uint32_t(at[1]) << 8 | at[0]; }
uint32_t LeLong(const unsigned char* at) { return LeWord(at + 2) << 16 | LeWord(at); }

// Above this many pixels an image must hold a share of them in bytes:
// gd allocates what the header announces before it reads the data.
constexpr uint64_t FreePixels = uint64_t(1) << 24;

// The pixels of a GIF's first frame (the one gd reads), after the
// extensions before it; 0 when there is none.
uint64_t GifFirstFrame(FILE* file) {
    for (;;) {
        int c = getc(file);
        if (c == EOF || c == ';') return 0;
        if (c == '!') {  // label, then sub-blocks up to an empty one
            if (getc(file) == EOF) return 0;
            for (int n; (n = getc(file)) > 0;)
                if (fseek(file, n, SEEK_CUR) != 0) return 0;
            continue;
        }
        if (c != ',') continue;  // gd skips what is neither
        unsigned char frame[9];
        if (fread(frame, 1, sizeof frame, file) != sizeof frame) return 0;
        return uint64_t(LeWord(frame + 4)) * LeWord(frame + 6);
    }
}

// A TIFF directory entry's value, a SHORT or a LONG held in the entry.
uint32_t TiffValue(const unsigned char* entry, bool little) {
    auto word = [little](const unsigned char* at) { return little ? LeWord(at) : Word(at); };
    uint32_t type = word(entry + 2);
    if (type == 3) return word(entry + 8);
    if (type == 4) return little ? LeLong(entry + 8) : Long(entry + 8);
    return 0;
}

// A WBMP multi-byte number as gd reads it; false at the end of the file.
bool WbmpNumber(FILE* file, uint32_t* value) {
    *value = 0;
    for (int byte = 0x80; byte & 0x80;) {
        if ((byte = getc(file)) == EOF) return false;
        *value = (*value << 7) | uint32_t(byte & 0x7f);
    }
    return true;
}

// The width and height of a JPEG frame (an SOF marker); false when no frame
// comes before the first scan.
bool JpegFrame(FILE* file, uint32_t* width, uint32_t* height) {
    if (getc(file) != 0xff || getc(file) != 0xd8) return false;
    for (;;) {
        int marker = getc(file);
        if (marker != 0xff) return false;
        while (marker == 0xff) marker = getc(file);
        if (marker == EOF || marker == 0xd9 || marker == 0xda) return false;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        int high = getc(file), low = getc(file);
        if (low == EOF) return false;
        long length = long(high) << 8 | low;
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                     marker != 0xcc;
        if (frame) {
            unsigned char head[5];
            if (fread(head, 1, sizeof head, file) != sizeof head) return false;
            *height = Word(head + 1);
            *width = Word(head + 3);
            return true;
        }
        if (length < 2 || fseek(file, length - 2, SEEK_CUR) != 0) return false;
    }
}

// A "#define NAME NUMBER" line read as gd reads it, with sscanf's "%s %d":
// the name up to white space, the number as strtol reads it (saturated),
// kept in an int (its low 32 bits). False for any other line.
bool Define(const char* line, std::string* name, unsigned* value) {
    const char* p = line;
    if (strncmp(p, "#define", 7) != 0) return false;
    p += 7;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    while (*p && !isspace(static_cast<unsigned char>(*p))) ++p;
    if (p == start) return false;
    name->assign(start, size_t(p - start));
    char* end = nullptr;
    long number = strtol(p, &end, 10);
    if (end == p) return false;
    *value = unsigned(uint32_t(number));
    return true;
}

}  // namespace

// Deflated rows of at least one bit a pixel.
uint64_t PngNeeds(FILE* file) {
    unsigned char head[24];
    if (!Head(file, head, sizeof head) || memcmp(head + 12, "IHDR", 4) != 0) return 0;
    return uint64_t(Long(head + 16)) * Long(head + 20) / 8 / MostDeflated;
}

// libjpeg makes up the rows that a file's data does not hold (gd takes its
// warnings as recoverable). Photographs take well over a byte for every
// 4096 pixels; images up to 16 megapixels pass whatever their size.
uint64_t JpegNeeds(FILE* file) {
    uint32_t width = 0, height = 0;
    bool frame = JpegFrame(file, &width, &height);
    rewind(file);
    uint64_t pixels = uint64_t(width) * height;
    return frame && pixels > (uint64_t(1) << 24) ? pixels / 4096 : 0;
}

// A byte a pixel, four in a true-colour file (word 65534 first; 65535 is a
// palette file of gd 2, anything else the width of a gd 1 file).
uint64_t GdNeeds(FILE* file) {
    unsigned char head[6];
    if (!Head(file, head, sizeof head)) return 0;
    uint32_t first = Word(head);
    bool gd2x = first >= 65534;
    uint64_t pixels = uint64_t(gd2x ? Word(head + 2) : first) * Word(head + (gd2x ? 4 : 2));
    return pixels * (first == 65534 ? 4 : 1);
}

// gd walks every chunk that a GD2 header counts, also those beyond the
// image (its test of the counts against the size is switched off), and
// writes (size + chunk size - 1) / chunk size chunks each way: a file that
// counts more is never enough. Raw chunks hold a byte a pixel (four for
// true colour), compressed ones that much deflated.
uint64_t Gd2Needs(FILE* file) {
    unsigned char head[18];
    if (!Head(file, head, sizeof head) || memcmp(head, "gd2", 4) != 0) return 0;
    uint32_t width = Word(head + 6), height = Word(head + 8), chunk = Word(head + 10);
    uint32_t format = Word(head + 12), across = Word(head + 14), down = Word(head + 16);
    if (chunk == 0) return 0;  // gd refuses it
    if (across > (width + chunk - 1) / chunk || down > (height + chunk - 1) / chunk)
        return NeverEnough;
    uint64_t bytes = uint64_t(width) * height * (format >= 3 ? 4 : 1);
    return format == 2 || format == 4 ? bytes / MostDeflated : bytes;
}

// The width and height that gd takes from the #define lines before the
// bits[] array; two hexadecimal digits for every byte of rows.
uint64_t XbmNeeds(FILE* file) {
    char line[256];
    std::string name;
    uint64_t width = 0, height = 0;
    unsigned value = 0;
    while (fgets(line, sizeof line, file)) {
        if (Define(line, &name, &value)) {
            size_t underscore = name.rfind('_');
            std::string type = underscore == std::string::npos ? name : name.substr(underscore + 1);
            if (type == "width") width = value;
            if (type == "height") height = value;
        } else if (strstr(line, "static") && strstr(line, "bits[]")) {
            break;
        }
    }
    rewind(file);
    return (width + 7) / 8 * height * 2;
}

// The header, then a bit a pixel, each row a whole number of bytes.
uint64_t WbmpNeeds(FILE* file) {
    uint32_t fixed = 0, width = 0, height = 0;
    bool header = getc(file) == 0 && WbmpNumber(file, &fixed) && WbmpNumber(file, &width) &&
                  WbmpNumber(file, &height);
    long start = ftell(file);
    rewind(file);
    if (!header || start < 0) return 0;
    return uint64_t(start) + uint64_t(height) * ((uint64_t(width) + 7) / 8);
}

// LZW codes of at most 12 bits give at most 4097 pixels each (no entry of
// gd's code table is longer than the table, and gd gives up on a code
// that would take more), so a byte gives at most 2732 pixels; gd makes up
// the pixels that the data does not hold.
uint64_t GifNeeds(FILE* file) {
    unsigned char screen[13];
    uint64_t pixels = 0;
    if (fread(screen, 1, sizeof screen, file) == sizeof screen && memcmp(screen, "GIF", 3) == 0) {
        long colourTable = screen[10] & 0x80 ? 3L << ((screen[10] & 7) + 1) : 0;
        if (fseek(file, colourTable, SEEK_CUR) == 0) pixels = GifFirstFrame(file);
    }
    rewind(file);
    return pixels / 2732;
}

// Uncompressed rows, each padded to four bytes, all of which gd reads (it
// fails at the end of the data, but only after allocating the image). RLE
// (of 8 bits, or of 4)
// gives at most 255 pixels for two bytes, but its commands may end the
// image early and leave the rest as colour 0: above 16 megapixels, a byte
// for every 128 pixels.
uint64_t BmpNeeds(FILE* file) {
    unsigned char head[34] = {};
    size_t n = fread(head, 1, sizeof head, file);
    rewind(file);
    if (n < 26 || memcmp(head, "BM", 2) != 0) return 0;
    uint32_t info = LeLong(head + 14);
    uint64_t width = 0, height = 0;
    uint32_t depth = 0, compression = 0;
    if (info == 12) {  // OS/2 1: 16-bit sizes, never compressed
        width = LeWord(head + 18);
        height = LeWord(head + 20);
        depth = LeWord(head + 24);
    } else if (info == 40 || info == 64 || info == 108 || info == 124) {
        if (n < sizeof head) return 0;
        int64_t w = int32_t(LeLong(head + 18)), h = int32_t(LeLong(head + 22));
        width = uint64_t(w < 0 ? -w : w);
        height = uint64_t(h < 0 ? -h : h);  // negative: rows from the top
        depth = LeWord(head + 28);
        compression = LeLong(head + 30);
    } else {
        return 0;  // gd refuses it before allocating anything
    }
    // gd allocates the image before it looks at the depth and the
    // compression: what it cannot read is never enough.
    bool rows = compression == 0 && (depth == 1 || depth == 4 || depth == 8 || depth == 16 ||
                                     depth == 24 || depth == 32);
    bool rle = (compression == 1 && depth == 8) || (compression == 2 && depth == 4);
    if (rows) return (width * depth + 31) / 32 * 4 * height;
    if (!rle) return NeverEnough;
    uint64_t pixels = width * height;
    return pixels > FreePixels ? pixels / 128 : 0;
}

// Uncompressed: the header, the identification field and every pixel,
// which gd reads in one piece after allocating room for them five times
// over. An RLE packet gives at most 128 pixels for a byte and a pixel.
uint64_t TgaNeeds(FILE* file) {
    unsigned char head[18];
    if (!Head(file, head, sizeof head)) return 0;
    uint64_t pixels = uint64_t(LeWord(head + 12)) * LeWord(head + 14);
    uint64_t bytes = head[16] / 8, start = 18 + uint64_t(head[0]);
    if (head[2] == 2) return start + pixels * bytes;
    if (head[2] == 10) return start + (pixels + 127) / 128 * (1 + bytes);
    return 0;
}

// Lossless WebP codes a plain picture in next to no bytes (gd's own
// writer put 4100 x 4100 pixels of three colours in 1756), and gd
// allocates the image, and libwebp a copy of it, before decoding: above
// 16 megapixels, a byte for every 16384 pixels.
uint64_t WebpNeeds(FILE* file) {
    unsigned char head[30];
    if (!Head(file, head, sizeof head) || memcmp(head, "RIFF", 4) != 0 ||
        memcmp(head + 8, "WEBP", 4) != 0)
        return 0;
    uint64_t width = 0, height = 0;
    if (memcmp(head + 12, "VP8 ", 4) == 0 && memcmp(head + 23, "\x9d\x01\x2a", 3) == 0) {
        width = LeWord(head + 26) & 0x3fff;
        height = LeWord(head + 28) & 0x3fff;
    } else if (memcmp(head + 12, "VP8L", 4) == 0 && head[20] == 0x2f) {
        uint32_t sizes = LeLong(head + 21);
        width = (sizes & 0x3fff) + 1;
        height = (sizes >> 14 & 0x3fff) + 1;
    } else if (memcmp(head + 12, "VP8X", 4) == 0) {
        width = (LeWord(head + 24) | uint32_t(head[26]) << 16) + 1;
        height = (LeWord(head + 27) | uint32_t(head[29]) << 16) + 1;
    }
    uint64_t pixels = width * height;
    return pixels > FreePixels ? pixels / 16384 : 0;
}

// Uncompressed strips hold at least a bit a pixel; libtiff's decoders make
// far more of fewer bytes (deflate of a bit a pixel about 8000 pixels of a
// byte), and gd allocates the image and a copy of it for libtiff before
// reading: above 16 megapixels a byte for every 16384 pixels.
// The sizes and the compression come from the first directory (gd's).
uint64_t TiffNeeds(FILE* file) {
    unsigned char head[8];
    uint64_t width = 0, height = 0, compression = 1;
    if (fread(head, 1, sizeof head, file) == sizeof head &&
        (memcmp(head, "II*\0", 4) == 0 || memcmp(head, "MM\0*", 4) == 0)) {
        bool little = head[0] == 'I';
        unsigned char count[2], entry[12];
        if (fseek(file, long(little ? LeLong(head + 4) : Long(head + 4)), SEEK_SET) == 0 &&
            fread(count, 1, 2, file) == 2) {
            for (uint32_t i = little ? LeWord(count) : Word(count); i > 0; --i) {
                if (fread(entry, 1, sizeof entry, file) != sizeof entry) break;
                uint32_t tag = little ? LeWord(entry) : Word(entry);
                if (tag == 256) width = TiffValue(entry, little);
                if (tag == 257) height = TiffValue(entry, little);
                if (tag == 259) compression = TiffValue(entry, little);
            }
        }
    }
    rewind(file);
    if (compression == 1) return (width + 7) / 8 * height;
    uint64_t pixels = width * height;
    return pixels > FreePixels ? pixels / 16384 : 0;
}

// The values of an XPM file: width, height, colours and characters a
// pixel, in the first string of an XPM 3 file ("/* XPM */", then C text)
// or on the second line of an XPM 2 file ("! XPM2"). Every pixel is
// written with its characters, one at least.
uint64_t XpmNeeds(FILE* file) {
    char head[4096];
    size_t n = fread(head, 1, sizeof head - 1, file);
    rewind(file);
    head[n] = 0;
    const char* values = nullptr;
    if (strncmp(head, "! XPM2", 6) == 0) {
        values = strchr(head, '\n');
    } else if (strncmp(head, "/* XPM */", 9) == 0) {
        for (const char* at = head + 9; *at && !values; ++at) {
            if (at[0] == '/' && at[1] == '*') at = strstr(at + 2, "*/");
            if (!at) break;
            if (*at == '"') values = at;
        }
    }
    unsigned long width = 0, height = 0, colours = 0, characters = 0;
    if (!values || sscanf(values + 1, "%lu %lu %lu %lu", &width, &height, &colours, &characters) != 4)
        return 0;
    // Of no characters a pixel, libXpm makes any number of pixels from a
    // few bytes (ImageMagick refuses such a header).
    if (characters == 0 || width > UINT32_MAX || height > UINT32_MAX || characters > UINT32_MAX)
        return NeverEnough;
    uint64_t pixels = uint64_t(width) * height;
    return pixels > NeverEnough / (characters + 1) ? NeverEnough : pixels * characters;
}

// AV1 and HEVC code a plain picture of any size in a few hundred bytes (a
// white AVIF of 8192 x 8192 pixels in 1203), so their data bound nothing.
// This many pixels hold the largest camera photos (some 100 megapixels)
// and an A4 page scanned at 600 dpi (35); gd's image of them takes 512 MB.
constexpr uint64_t MostPixels = uint64_t(1) << 27;

// libavif allocates the image that an item's ispe announces (gd sets no
// limit below libavif's 16384 x 16384), and gd makes a copy of it: no
// image may be larger than MostPixels.
uint64_t AvifNeeds(FILE* file) {
    return bmff::Read(file).largest > MostPixels ? NeverEnough : 0;
}

// libheif decodes images of up to 32768 x 32768 pixels in full, and gd
// reads the whole file into memory before libheif looks at it, in steps of
// 4 KB: no image may be larger than MostPixels, and the file may hold no
// more than 8 bytes (16-bit red, green, blue and alpha uncompressed) for
// each pixel of all the images it announces, and a megabyte besides.
uint64_t HeifNeeds(FILE* file) {
    bmff::Items items = bmff::Read(file);
    if (items.largest > MostPixels || fseeko(file, 0, SEEK_END) != 0) return NeverEnough;
    off_t size = ftello(file);
    rewind(file);
    uint64_t most = (uint64_t(1) << 20) + std::min(items.pixels, uint64_t(1) << 56) * 8;
    return size < 0 || uint64_t(size) > most ? NeverEnough : 0;
}

}  // namespace announced
