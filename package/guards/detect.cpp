#include "detect.h"

#include <cstring>

namespace detect {
namespace {

struct Bytes {
    const unsigned char* at;
    size_t n;

    bool starts(const char* signature, size_t length) const {
        return n >= length && memcmp(at, signature, length) == 0;
    }
};

// XBM is C text: blanks and comments may come before its first #define.
bool Xbm(Bytes b) {
    size_t i = 0;
    while (i < b.n) {
        unsigned char c = b.at[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < b.n && b.at[i + 1] == '*') {
            size_t end = i + 2;
            while (end + 1 < b.n && !(b.at[end] == '*' && b.at[end + 1] == '/')) ++end;
            if (end + 1 >= b.n) return false;
            i = end + 2;
        } else {
            break;
        }
    }
    return Bytes{b.at + i, b.n - i}.starts("#define", 7);
}

// A WBMP multi-byte number as gd reads it (seven bits a byte, the top bit
// set on every byte but the last), kept in 32 bits as gd keeps it.
bool WbmpNumber(Bytes b, size_t* i, uint32_t* value) {
    *value = 0;
    for (;;) {
        if (*i >= b.n) return false;
        unsigned char byte = b.at[(*i)++];
        *value = (*value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return true;
    }
}

// Type 0 with a fixed header of 0 (no extension headers, as gd writes
// it), a width and a height of at least one (gd takes them as ints), and a
// row of bytes for every row.
bool Wbmp(Bytes b, uint64_t size) {
    if (b.n < 4 || b.at[0] != 0 || b.at[1] != 0) return false;
    size_t i = 2;
    uint32_t width = 0, height = 0;
    if (!WbmpNumber(b, &i, &width) || !WbmpNumber(b, &i, &height)) return false;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
    return size >= i && (size - i) / height >= (uint64_t(width) + 7) / 8;
}

// An 18-byte header of a kind gd reads: uncompressed or RLE true colour,
// 24 bits without alpha or 32 with 8 alpha bits, a width and a height of at
// least one (gd ignores the colour map fields).
bool Tga(Bytes b) {
    if (b.n < 18 || (b.at[2] != 2 && b.at[2] != 10)) return false;
    unsigned bits = b.at[16], alpha = b.at[17] & 0x0f;
    unsigned width = b.at[12] | b.at[13] << 8, height = b.at[14] | b.at[15] << 8;
    return ((bits == 24 && alpha == 0) || (bits == 32 && alpha == 8)) && width && height;
}

// An ISO base media file begins with its box ftyp: a size, "ftyp", the
// major brand, a minor version, then compatible brands up to the size.
// AVIF: major brand avif or avis (a sequence, of which gd reads the first
// image), or mif1 or miaf with a compatible avif or avis and no HEIF
// brand. HEIF: major brand heic, heix or mif1, the ones gd's HEIF reader
// takes (a HEIF sequence, msf1, it refuses).
Format Brands(Bytes b) {
    if (b.n < 16 || memcmp(b.at + 4, "ftyp", 4) != 0) return Format::None;
    uint32_t size = uint32_t(b.at[0]) << 24 | b.at[1] << 16 | b.at[2] << 8 | b.at[3];
    auto is = [](const unsigned char* brand, const char* name) {
        return memcmp(brand, name, 4) == 0;
    };
    auto compatible = [&](const char* first, const char* second) {
        for (size_t at = 16; at + 4 <= size && at + 4 <= b.n; at += 4)
            if (is(b.at + at, first) || is(b.at + at, second)) return true;
        return false;
    };
    const unsigned char* major = b.at + 8;
    if (is(major, "avif") || is(major, "avis")) return Format::Avif;
    bool general = is(major, "mif1") || is(major, "miaf");
    if (general && compatible("avif", "avis") && !compatible("heic", "heix")) return Format::Avif;
    if (is(major, "heic") || is(major, "heix") || is(major, "mif1")) return Format::Heif;
    return Format::None;
}

}  // namespace

Format Detect(const unsigned char* head, size_t n, uint64_t size) {
    Bytes b{head, n < HeadSize ? n : HeadSize};
    if (b.starts("\x89PNG\r\n\x1a\n", 8)) return Format::Png;
    if (b.starts("\xff\xd8\xff", 3)) return Format::Jpeg;
    if (b.starts("GIF87a", 6) || b.starts("GIF89a", 6)) return Format::Gif;
    if (b.starts("BM", 2)) return Format::Bmp;
    if (b.starts("RIFF", 4) && b.n >= 12 && memcmp(b.at + 8, "WEBP", 4) == 0) return Format::Webp;
    if (b.starts("II*\0", 4) || b.starts("MM\0*", 4)) return Format::Tiff;
    if (b.starts("II+\0", 4) || b.starts("MM\0+", 4)) return Format::Tiff;  // BigTIFF
    if (b.starts("gd2\0", 4)) return Format::Gd2;
    if (b.starts("\xff\xfe", 2) || b.starts("\xff\xff", 2)) return Format::Gd;
    if (b.starts("/* XPM */", 9) || b.starts("! XPM2", 6)) return Format::Xpm;
    if (Format brands = Brands(b); brands != Format::None) return brands;
    if (Xbm(b)) return Format::Xbm;
    if (Wbmp(b, size)) return Format::Wbmp;
    if (Tga(b)) return Format::Tga;
    return Format::None;
}

const char* Name(Format format) {
    switch (format) {
        case Format::Png: return "PNG";
        case Format::Jpeg: return "JPEG";
        case Format::Gif: return "GIF";
        case Format::Bmp: return "BMP";
        case Format::Webp: return "WebP";
        case Format::Tiff: return "TIFF";
        case Format::Gd2: return "GD2";
        case Format::Gd: return "GD";
        case Format::Xpm: return "XPM";
        case Format::Xbm: return "XBM";
        case Format::Wbmp: return "WBMP";
        case Format::Tga: return "TGA";
        case Format::Avif: return "AVIF";
        case Format::Heif: return "HEIF";
        case Format::None: break;
    }
    return "none";
}

}  // namespace detect
