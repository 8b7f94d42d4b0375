#include "exif.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace exif {
namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t Short = 3;  // TIFF's type of an unsigned 16-bit value
constexpr size_t EntrySize = 12;

// The TIFF structure after "Exif\0\0", read in its byte order.
class Tiff {
public:
    Tiff(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    bool header() {
        if (size_ < 8) return false;
        if (memcmp(data_, "II", 2) == 0) little_ = true;
        else if (memcmp(data_, "MM", 2) == 0) little_ = false;
        else return false;
        return word(2) == 42;
    }
    // at + n <= size, without overflow.
    bool holds(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    uint16_t word(size_t at) const {
        return little_ ? uint16_t(data_[at] | data_[at + 1] << 8)
                       : uint16_t(data_[at] << 8 | data_[at + 1]);
    }
    uint32_t longWord(size_t at) const {
        uint32_t a = word(at), b = word(at + 2);
        return little_ ? a | b << 16 : a << 16 | b;
    }

private:
    const unsigned char* data_;
    size_t size_;
    bool little_ = true;
};

}  // namespace

int Orientation(const unsigned char* payload, size_t size) {
    if (size < 6 || memcmp(payload, "Exif\0\0", 6) != 0) return 0;
    Tiff tiff(payload + 6, size - 6);
    if (!tiff.header()) return 0;
    uint32_t ifd = tiff.longWord(4);
    if (!tiff.holds(ifd, 2)) return 0;
    uint32_t count = tiff.word(ifd);
    for (uint32_t i = 0; i < count && tiff.holds(ifd + 2 + uint64_t(i) * EntrySize, EntrySize);
         ++i) {
        size_t entry = ifd + 2 + size_t(i) * EntrySize;
        if (tiff.word(entry) != OrientationTag) continue;
        // A SHORT of count 1 sits in the first two bytes of the value field.
        if (tiff.word(entry + 2) != Short || tiff.longWord(entry + 4) < 1) return 0;
        uint16_t orientation = tiff.word(entry + 8);
        return orientation >= 1 && orientation <= 8 ? orientation : 0;
    }
    return 0;
}

namespace {

// The markers before the first scan: SOI, then segments, each 0xFF, a
// marker and (but for the few without) a two-byte length that counts
// itself. Stops at the first EXIF segment.
int Scan(FILE* file) {
    if (getc(file) != 0xff || getc(file) != 0xd8) return 0;
    std::vector<unsigned char> payload;
    for (;;) {
        int marker = getc(file);
        if (marker != 0xff) return 0;
        while (marker == 0xff) marker = getc(file);  // fill bytes
        if (marker == EOF || marker == 0xd9 || marker == 0xda) return 0;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
        int high = getc(file), low = getc(file);
        if (low == EOF) return 0;
        long length = long(high) << 8 | low;
        if (length < 2) return 0;
        if (marker == 0xe1) {
            payload.resize(size_t(length - 2));
            if (fread(payload.data(), 1, payload.size(), file) != payload.size()) return 0;
            if (payload.size() >= 6 && memcmp(payload.data(), "Exif\0\0", 6) == 0)
                return Orientation(payload.data(), payload.size());
        } else if (fseek(file, length - 2, SEEK_CUR) != 0) {
            return 0;
        }
    }
}

}  // namespace

int JpegOrientation(FILE* file) {
    int orientation = Scan(file);
    rewind(file);
    return orientation;
}

}  // namespace exif
