// libFuzzer target: the format detector of GdImageCreateFromFile and
// GdImageCreateFromString (package/detect.h). It reads nothing beyond the
// bytes it is given (the sanitizers see any read past a copy of exactly
// the input's head), looks at no more than HeadSize of them, and every
// answer agrees with what the data starts with: a strong signature gives
// its format and only that one; the weak ones (XBM, WBMP, TGA) only where
// no strong signature is.
#include "detect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using detect::Format;

struct Signature {
    const char* bytes;
    size_t length;
    Format format;
};

const Signature Signatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, Format::Png}, {"\xff\xd8\xff", 3, Format::Jpeg},
    {"GIF87a", 6, Format::Gif},           {"GIF89a", 6, Format::Gif},
    {"BM", 2, Format::Bmp},               {"II*\0", 4, Format::Tiff},
    {"MM\0*", 4, Format::Tiff},           {"gd2\0", 4, Format::Gd2},
    {"\xff\xfe", 2, Format::Gd},          {"\xff\xff", 2, Format::Gd},
    {"/* XPM */", 9, Format::Xpm},        {"! XPM2", 6, Format::Xpm},
};

void Expect(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "detector fault: %s\n", what);
    abort();
}

// The format that a strong signature at the start names, or None.
Format Strong(const uint8_t* data, size_t size) {
    for (const Signature& s : Signatures)
        if (size >= s.length && memcmp(data, s.bytes, s.length) == 0) return s.format;
    if (size >= 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WEBP", 4) == 0)
        return Format::Webp;
    return Format::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t n = size < detect::HeadSize ? size : detect::HeadSize;
    std::vector<uint8_t> head(data, data + n);
    Format format = detect::Detect(head.data(), head.size(), size);
    Expect(detect::Name(format) != nullptr, "a format without a name");
    Format strong = Strong(data, size);
    if (strong != Format::None) {
        Expect(format == strong, "a strong signature not found, or another format given");
        return 0;
    }
    switch (format) {
        case Format::None: break;
        case Format::Xbm: Expect(memmem(data, n, "#define", 7) != nullptr, "XBM without #define"); break;
        case Format::Wbmp: Expect(n >= 4 && data[0] == 0 && data[1] == 0, "WBMP of another type"); break;
        case Format::Tga: Expect(n >= 18 && (data[2] == 2 || data[2] == 10), "TGA of another kind"); break;
        default: Expect(false, "a strong format without its signature");
    }
    // The data beyond the head changes nothing but the size.
    Expect(detect::Detect(head.data(), head.size(), size) == format, "not the same answer twice");
    return 0;
}
