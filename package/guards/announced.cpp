#include "announced.h"
#include "bmff.h"

#include <algorithm>
#include <cctype>
#include <climits>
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

// a x b, held at UINT64_MAX where it would overflow.
uint64_t Product(uint64_t a, uint64_t b) { return b && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

uint32_t Word(const unsigned char* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t Long(const unsigned char* at) { return Word(at) << 16 | Word(at + 2); }
// Least significant byte first.
uint32_t LeWord(const unsigned char* at) { return uint32_t(at[1]) << 8 | at[0]; }
uint32_t LeLong(const unsigned char* at) { return LeWord(at + 2) << 16 | LeWord(at); }

// The size of a GIF's first frame (the one gd reads), after the
// extensions before it; false when there is none.
bool GifFirstFrame(FILE* file, Header* header) {
    for (;;) {
        int c = getc(file);
        if (c == EOF || c == ';') return false;
        if (c == '!') {  // label, then sub-blocks up to an empty one
            if (getc(file) == EOF) return false;
            for (int n; (n = getc(file)) > 0;)
                if (fseek(file, n, SEEK_CUR) != 0) return false;
            continue;
        }
        if (c != ',') continue;  // gd skips what is neither
        unsigned char frame[9];
        if (fread(frame, 1, sizeof frame, file) != sizeof frame) return false;
        header->width = LeWord(frame + 4);
        header->height = LeWord(frame + 6);
        return true;
    }
}

// The bytes of a TIFF integer type that libtiff takes for a size or the
// compression: BYTE, SBYTE; SHORT, SSHORT; LONG, SLONG, IFD; LONG8, SLONG8,
// IFD8. 0 for every other type.
int TiffIntegerBytes(uint32_t type) {
    switch (type) {
        case 1: case 6: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 13: return 4;
        case 16: case 17: case 18: return 8;
        default: return 0;
    }
}

// A TIFF integer of that many bytes at value, read as unsigned (a negative
// one, which libtiff refuses, is then larger than any budget) and
// saturated at 2^32 - 1.
uint64_t TiffValue(int bytes, const unsigned char* value, bool little) {
    auto word = [little](const unsigned char* at) { return little ? LeWord(at) : Word(at); };
    auto lng = [little](const unsigned char* at) { return little ? LeLong(at) : Long(at); };
    if (bytes == 1) return value[0];
    if (bytes == 2) return word(value);
    if (bytes == 4) return lng(value);
    if (bytes == 8) {
        uint64_t high = little ? lng(value + 4) : lng(value);
        return high ? UINT32_MAX : (little ? lng(value) : lng(value + 4));
    }
    return 0;
}

// The integer of a TIFF directory entry whose value field (at field, of
// fieldBytes) holds it, or holds the offset of the 8 bytes of a LONG8 in a
// classic TIFF; 2^32 - 1 where those cannot be read.
uint64_t TiffEntryValue(FILE* file, uint32_t type, const unsigned char* field, size_t fieldBytes,
                        bool little) {
    int bytes = TiffIntegerBytes(type);
    if (size_t(bytes) <= fieldBytes) return TiffValue(bytes, field, little);
    unsigned char value[8];
    long back = ftell(file);
    uint64_t at = TiffValue(4, field, little);
    bool read = back >= 0 && fseek(file, long(at), SEEK_SET) == 0 &&
                fread(value, 1, sizeof value, file) == sizeof value;
    if (back < 0 || fseek(file, back, SEEK_SET) != 0) return UINT32_MAX;
    return read ? TiffValue(8, value, little) : UINT32_MAX;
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
Header Png(FILE* file) {
    Header header;
    unsigned char head[24];
    if (!Head(file, head, sizeof head) || memcmp(head + 12, "IHDR", 4) != 0) return header;
    header.width = Long(head + 16);
    header.height = Long(head + 20);
    header.least = header.width * header.height / 8 / MostDeflated;
    return header;
}

// libjpeg makes up the rows that a file's data does not hold (gd takes its
// warnings as recoverable): no bound.
Header Jpeg(FILE* file) {
    Header header;
    uint32_t width = 0, height = 0;
    if (JpegFrame(file, &width, &height)) header.width = width, header.height = height;
    rewind(file);
    return header;
}

Header JpegPhoto(FILE* file) {
    Header header = Jpeg(file);
    uint64_t pixels = header.width * header.height;
    if (pixels > (uint64_t(1) << 24)) header.least = pixels / 4096;
    return header;
}

// A byte a pixel, four in a true-colour file (word 65534 first; 65535 is a
// palette file of gd 2, anything else the width of a gd 1 file).
Header Gd(FILE* file) {
    Header header;
    unsigned char head[6];
    if (!Head(file, head, sizeof head)) return header;
    uint32_t first = Word(head);
    bool gd2x = first >= 65534;
    header.width = gd2x ? Word(head + 2) : first;
    header.height = Word(head + (gd2x ? 4 : 2));
    header.least = header.width * header.height * (first == 65534 ? 4 : 1);
    return header;
}

// gd walks every chunk that a GD2 header counts, also those beyond the
// image (its test of the counts against the size is switched off), and
// writes (size + chunk size - 1) / chunk size chunks each way: a header
// that counts more must not reach gd. Raw chunks hold a byte a pixel
// (four for true colour), compressed ones that much deflated.
Header Gd2(FILE* file) {
    Header header;
    unsigned char head[18];
    if (!Head(file, head, sizeof head) || memcmp(head, "gd2", 4) != 0) return header;
    uint32_t width = Word(head + 6), height = Word(head + 8), chunk = Word(head + 10);
    uint32_t format = Word(head + 12), across = Word(head + 14), down = Word(head + 16);
    header.width = width;
    header.height = height;
    if (chunk == 0) return header;  // gd refuses it
    if (across > (width + chunk - 1) / chunk || down > (height + chunk - 1) / chunk)
        header.wrong = "that counts more chunks than the image has";
    uint64_t bytes = uint64_t(width) * height * (format >= 3 ? 4 : 1);
    header.least = format == 2 || format == 4 ? bytes / MostDeflated : bytes;
    return header;
}

// The width and height that gd takes from the #define lines before the
// bits[] array; two hexadecimal digits for every byte of rows.
Header Xbm(FILE* file) {
    Header header;
    char line[256];
    std::string name;
    unsigned value = 0;
    while (fgets(line, sizeof line, file)) {
        if (Define(line, &name, &value)) {
            size_t underscore = name.rfind('_');
            std::string type = underscore == std::string::npos ? name : name.substr(underscore + 1);
            if (type == "width") header.width = value;
            if (type == "height") header.height = value;
        } else if (strstr(line, "static") && strstr(line, "bits[]")) {
            break;
        }
    }
    rewind(file);
    header.least = (header.width + 7) / 8 * header.height * 2;
    return header;
}

// The header, then a bit a pixel, each row a whole number of bytes.
Header Wbmp(FILE* file) {
    Header header;
    uint32_t fixed = 0, width = 0, height = 0;
    bool read = getc(file) == 0 && WbmpNumber(file, &fixed) && WbmpNumber(file, &width) &&
                WbmpNumber(file, &height);
    long start = ftell(file);
    rewind(file);
    if (!read || start < 0) return header;
    header.width = width;
    header.height = height;
    header.least = uint64_t(start) + uint64_t(height) * ((uint64_t(width) + 7) / 8);
    return header;
}

// LZW codes of at most 12 bits give at most 4097 pixels each (no entry of
// gd's code table is longer than the table, and gd gives up on a code
// that would take more), so a byte gives at most 2732 pixels; gd makes up
// the pixels that the data does not hold.
Header Gif(FILE* file) {
    Header header;
    unsigned char screen[13];
    if (fread(screen, 1, sizeof screen, file) == sizeof screen && memcmp(screen, "GIF", 3) == 0) {
        long colourTable = screen[10] & 0x80 ? 3L << ((screen[10] & 7) + 1) : 0;
        if (fseek(file, colourTable, SEEK_CUR) == 0) GifFirstFrame(file, &header);
    }
    rewind(file);
    header.least = header.width * header.height / 2732;
    return header;
}

// Uncompressed rows, each padded to four bytes, all of which gd reads (it
// fails at the end of the data, but only after allocating the image). RLE
// (of 8 bits, or of 4) has no bound: its end-of-bitmap and delta commands
// may end the data at once and leave the rest as colour 0.
Header Bmp(FILE* file) {
    Header header;
    unsigned char head[34] = {};
    size_t n = fread(head, 1, sizeof head, file);
    rewind(file);
    if (n < 26 || memcmp(head, "BM", 2) != 0) return header;
    uint32_t info = LeLong(head + 14);
    uint32_t depth = 0, compression = 0;
    if (info == 12) {  // OS/2 1: 16-bit sizes, never compressed
        header.width = LeWord(head + 18);
        header.height = LeWord(head + 20);
        depth = LeWord(head + 24);
    } else if (info == 40 || info == 64 || info == 108 || info == 124) {
        if (n < sizeof head) return header;
        int64_t w = int32_t(LeLong(head + 18)), h = int32_t(LeLong(head + 22));
        header.width = uint64_t(w < 0 ? -w : w);
        header.height = uint64_t(h < 0 ? -h : h);  // negative: rows from the top
        depth = LeWord(head + 28);
        compression = LeLong(head + 30);
    } else {
        return header;  // gd refuses it before allocating anything
    }
    // gd allocates the image before it looks at the depth and the
    // compression: what it cannot read must not reach it.
    bool rows = compression == 0 && (depth == 1 || depth == 4 || depth == 8 || depth == 16 ||
                                     depth == 24 || depth == 32);
    bool rle = (compression == 1 && depth == 8) || (compression == 2 && depth == 4);
    if (rows) header.least = Product((header.width * depth + 31) / 32 * 4, header.height);
    else if (!rle) header.wrong = "of a depth or compression that gd does not read";
    return header;
}

// Uncompressed: the header, the identification field and every pixel,
// which gd reads in one piece after allocating room for them five times
// over. An RLE packet gives at most 128 pixels for a byte and a pixel.
Header Tga(FILE* file) {
    Header header;
    unsigned char head[18];
    if (!Head(file, head, sizeof head)) return header;
    header.width = LeWord(head + 12);
    header.height = LeWord(head + 14);
    uint64_t pixels = header.width * header.height;
    uint64_t bytes = head[16] / 8, start = 18 + uint64_t(head[0]);
    if (head[2] == 2) header.least = start + pixels * bytes;
    if (head[2] == 10) header.least = start + (pixels + 127) / 128 * (1 + bytes);
    return header;
}

// Lossless WebP codes a plain picture in next to no bytes (gd's own
// writer put 6000 x 4000 white pixels in 978): no bound.
Header Webp(FILE* file) {
    Header header;
    unsigned char head[30];
    if (!Head(file, head, sizeof head) || memcmp(head, "RIFF", 4) != 0 ||
        memcmp(head + 8, "WEBP", 4) != 0)
        return header;
    if (memcmp(head + 12, "VP8 ", 4) == 0 && memcmp(head + 23, "\x9d\x01\x2a", 3) == 0) {
        header.width = LeWord(head + 26) & 0x3fff;
        header.height = LeWord(head + 28) & 0x3fff;
    } else if (memcmp(head + 12, "VP8L", 4) == 0 && head[20] == 0x2f) {
        uint32_t sizes = LeLong(head + 21);
        header.width = (sizes & 0x3fff) + 1;
        header.height = (sizes >> 14 & 0x3fff) + 1;
    } else if (memcmp(head + 12, "VP8X", 4) == 0) {
        header.width = (LeWord(head + 24) | uint32_t(head[26]) << 16) + 1;
        header.height = (LeWord(head + 27) | uint32_t(head[29]) << 16) + 1;
    }
    return header;
}

// Uncompressed strips hold at least a bit a pixel; libtiff's decoders make
// far more of fewer bytes (CCITT Group 4 put a page of 35 megapixels in
// 1238), which has no bound. The sizes and the compression come from the
// first directory (gd's).
Header Tiff(FILE* file) {
    Header header;
    unsigned char head[16] = {};
    uint64_t compression = 1;
    size_t got = fread(head, 1, sizeof head, file);
    bool little = head[0] == 'I';
    auto word = [little](const unsigned char* at) { return TiffValue(2, at, little); };
    // A classic TIFF: 32-bit offsets, entries of 12 bytes; a BigTIFF:
    // 64-bit offsets, entries of 20.
    bool classic = got >= 8 && (memcmp(head, "II*\0", 4) == 0 || memcmp(head, "MM\0*", 4) == 0);
    bool big = got == 16 && (memcmp(head, "II+\0", 4) == 0 || memcmp(head, "MM\0+", 4) == 0) &&
               word(head + 4) == 8 && word(head + 6) == 0;
    if (classic || big) {
        uint64_t directory = classic ? TiffValue(4, head + 4, little) : TiffValue(8, head + 8, little);
        size_t countSize = classic ? 2 : 8, entrySize = classic ? 12 : 20;
        size_t valueAt = classic ? 8 : 12;
        unsigned char count[8], entry[20];
        if (directory <= uint64_t(LONG_MAX) && fseek(file, long(directory), SEEK_SET) == 0 &&
            fread(count, 1, countSize, file) == countSize) {
            uint64_t entries = TiffValue(int(countSize), count, little);
            for (; entries > 0; --entries) {
                if (fread(entry, 1, entrySize, file) != entrySize) break;
                uint32_t tag = word(entry), type = word(entry + 2);
                uint64_t value = TiffEntryValue(file, type, entry + valueAt, entrySize - valueAt, little);
                if (tag == 256) header.width = value;
                if (tag == 257) header.height = value;
                if (tag == 259) compression = value;
            }
        }
    }
    rewind(file);
    if (compression == 1) header.least = (header.width + 7) / 8 * header.height;
    return header;
}

// The values of an XPM file: width, height, colours and characters a
// pixel, in the first string of an XPM 3 file ("/* XPM */", then C text)
// or on the second line of an XPM 2 file ("! XPM2"). Every pixel is
// written with its characters, one at least.
Header Xpm(FILE* file) {
    Header header;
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
        return header;
    header.width = width;
    header.height = height;
    // Of no characters a pixel, libXpm makes any number of pixels from a
    // few bytes (ImageMagick refuses such a header).
    if (characters == 0) header.wrong = "of no characters a pixel, of which libXpm makes any number of pixels";
    if (width > UINT32_MAX || height > UINT32_MAX || characters > UINT32_MAX)
        header.wrong = "whose header holds a value beyond libXpm's 4294967295";
    header.least = Product(Product(width, height), characters);
    return header;
}

// AVIF and HEIF: the primary image's size, as stored, and the largest
// image that a box of the file announces, which libavif and libheif
// allocate whole whatever the primary's (libheif decodes each picture at
// its coded size, whatever ispe says, and a grid's canvas at the grid's).
// AV1 and HEVC code a plain picture of any size in a few hundred bytes (a
// white AVIF of 8192 x 8192 pixels in 1203), so the data bound nothing.
namespace {

// The size of the file, which is rewound; -1 when it cannot be found.
off_t FileSize(FILE* file) {
    off_t size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
    rewind(file);
    return size;
}

// libavif and libheif allocate an item's data as its extents announce
// them, before they read them: the items must lie within the file.
Header Announced(FILE* file, const bmff::Items& items) {
    Header header;
    bmff::Size image = items.primary.pixels() ? items.primary : items.largest;
    header.width = image.width;
    header.height = image.height;
    header.partWidth = items.largest.width;
    header.partHeight = items.largest.height;
    off_t size = FileSize(file);
    if (size < 0 || items.dataEnd > uint64_t(size) || items.longestItem > uint64_t(size))
        header.wrong = "whose items reach beyond its end";
    return header;
}

}  // namespace

Header Avif(FILE* file) { return Announced(file, bmff::Read(file)); }

// gd reads a HEIF file whole into memory before libheif looks at it, in
// steps of 4 KB: the file may hold no more than 8 bytes (16-bit red, green,
// blue and alpha uncompressed) for each pixel of all the images it
// announces, and a megabyte besides.
Header Heif(FILE* file) {
    bmff::Items items = bmff::Read(file);
    Header header = Announced(file, items);
    uint64_t most = (uint64_t(1) << 20) + std::min(items.pixels, uint64_t(1) << 56) * 8;
    if (!header.wrong && uint64_t(FileSize(file)) > most)
        header.wrong = "of more bytes than 8 for each pixel of its images, and a megabyte besides";
    return header;
}

}  // namespace announced
