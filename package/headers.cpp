#include "headers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace headers {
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

}  // namespace headers
