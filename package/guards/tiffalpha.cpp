#include "tiffalpha.h"

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace tiffalpha {
namespace {

constexpr uint16_t ExtraSamplesTag = 338;
constexpr uint16_t ShortType = 3;

struct CloseFile {
    void operator()(FILE* file) const { fclose(file); }
};

// A number of n bytes in the data's byte order.
uint64_t Number(const unsigned char* at, size_t n, bool little) {
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value = value << 8 | at[little ? n - 1 - i : i];
    return value;
}

void PutShort(unsigned char* at, uint16_t value, bool little) {
    at[little ? 0 : 1] = uint8_t(value & 0xff);
    at[little ? 1 : 0] = uint8_t(value >> 8);
}

bool ReadAt(FILE* file, uint64_t at, unsigned char* into, size_t n) {
    return at <= uint64_t(INT64_MAX) && fseeko(file, off_t(at), SEEK_SET) == 0 &&
           fread(into, 1, n, file) == n;
}

// The directory's entries as the header says: classic TIFF (42) has
// 2-byte counts and 12-byte entries with 4-byte values and offsets,
// BigTIFF (43) 8-byte counts and 20-byte entries with 8-byte ones.
ExtraSample FindIn(FILE* file) {
    ExtraSample none;
    unsigned char head[16];
    if (!ReadAt(file, 0, head, 8)) return none;
    bool little = memcmp(head, "II", 2) == 0;
    if (!little && memcmp(head, "MM", 2) != 0) return none;
    uint64_t version = Number(head + 2, 2, little);
    bool big = version == 43;
    if (!big && version != 42) return none;
    if (big && !ReadAt(file, 0, head, 16)) return none;
    size_t word = big ? 8 : 4, countSize = big ? 8 : 2, entrySize = big ? 20 : 12;
    uint64_t directory = Number(head + (big ? 8 : 4), word, little);
    unsigned char count[8];
    if (!ReadAt(file, directory, count, countSize)) return none;
    uint64_t entries = Number(count, countSize, little);
    for (uint64_t i = 0; i < entries; ++i) {
        unsigned char entry[20];
        if (fread(entry, 1, entrySize, file) != entrySize) return none;
        if (Number(entry, 2, little) != ExtraSamplesTag) continue;
        uint64_t values = Number(entry + 4, word, little);
        if (Number(entry + 2, 2, little) != ShortType || values == 0) return none;
        // The values themselves in the entry when they fit, else where it points.
        uint64_t at = directory + countSize + i * entrySize + 4 + word;
        if (values > word / 2) at = Number(entry + 4 + word, word, little);
        unsigned char meaning[2];
        if (!ReadAt(file, at, meaning, 2)) return none;
        return {at, uint16_t(Number(meaning, 2, little)), little};
    }
    return none;
}

// The whole of the file's data, or none beyond what gd reads from memory.
bool Whole(FILE* file, std::string* data) {
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (data->size() + n > size_t(INT_MAX)) return false;
        data->append(buffer, n);
    }
    return true;
}

// gd's image of an unassociated file: its data named associated, so that
// libtiff hands its colours on as they are.
gdImagePtr ReadUnassociated(FILE* file, const ExtraSample& extra) {
    std::string data;
    if (!Whole(file, &data) || extra.at + 2 > data.size()) return nullptr;
    PutShort(reinterpret_cast<unsigned char*>(&data[extra.at]), Associated, extra.little);
    return gdImageCreateFromTiffPtr(int(data.size()), data.data());
}

// gd keeps libtiff's 8-bit alpha A as (255 - A) / 2: its alpha a stands
// for A = 254 - 2a or 255 - 2a.
double Alpha8(int alpha) { return 254.5 - 2 * alpha; }

// Whether every partly or fully transparent pixel is no brighter than its
// alpha, as in premultiplied data.
bool Premultiplied(gdImagePtr im) {
    for (int y = 0; y < gdImageSY(im); ++y)
        for (int x = 0; x < gdImageSX(im); ++x) {
            int pixel = im->tpixels[y][x], alpha = gdTrueColorGetAlpha(pixel);
            int most = 255 - 2 * alpha;
            if (alpha > 0 && std::max({gdTrueColorGetRed(pixel), gdTrueColorGetGreen(pixel),
                                       gdTrueColorGetBlue(pixel)}) > most)
                return false;
        }
    return true;
}

// Each colour divided by its alpha; fully transparent pixels, whose
// colours are lost, and opaque ones stay.
void Unpremultiply(gdImagePtr im) {
    auto divided = [](int colour, double alpha) {
        return std::min(255, int(std::lround(colour * 255 / alpha)));
    };
    for (int y = 0; y < gdImageSY(im); ++y)
        for (int x = 0; x < gdImageSX(im); ++x) {
            int& pixel = im->tpixels[y][x];
            int alpha = gdTrueColorGetAlpha(pixel);
            if (alpha == gdAlphaOpaque || alpha == gdAlphaTransparent) continue;
            double a = Alpha8(alpha);
            pixel = gdTrueColorAlpha(divided(gdTrueColorGetRed(pixel), a),
                                     divided(gdTrueColorGetGreen(pixel), a),
                                     divided(gdTrueColorGetBlue(pixel), a), alpha);
        }
}

}  // namespace

ExtraSample Find(FILE* file) {
    ExtraSample extra = FindIn(file);
    rewind(file);
    return extra;
}

gdImagePtr Read(FILE* file) {
    ExtraSample extra = Find(file);
    if (extra.meaning == Unassociated) return ReadUnassociated(file, extra);
    gdImagePtr im = gdImageCreateFromTiff(file);
    if (im && gdImageTrueColor(im) && extra.meaning == Associated && Premultiplied(im))
        Unpremultiply(im);
    return im;
}

void NameUnassociated(unsigned char* data, size_t size) {
    std::unique_ptr<FILE, CloseFile> file(size ? fmemopen(data, size, "rb") : nullptr);
    ExtraSample extra = file ? Find(file.get()) : ExtraSample{};
    file.reset();
    if (extra.meaning == Associated && extra.at + 2 <= size)
        PutShort(data + extra.at, Unassociated, extra.little);
}

}  // namespace tiffalpha
