// libFuzzer target: the EXIF orientation reader (package/exif.h). The first
// input byte chooses what the rest is: even, the payload of an APP1
// segment for exif::Orientation; odd, a JPEG's bytes for
// exif::JpegOrientation, read as a file. Nothing may be read beyond the
// input (the sanitizers see any read past a copy of exactly its size),
// every answer is an orientation from 0 to 8, and the file is rewound.
#include "exif.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Expect(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "EXIF reader fault: %s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<unsigned char> rest(data + 1, data + size);
    int orientation = 0;
    if (data[0] % 2 == 0) {
        orientation = exif::Orientation(rest.data(), rest.size());
        Expect(orientation == exif::Orientation(rest.data(), rest.size()), "two answers");
    } else if (!rest.empty()) {
        FILE* file = fmemopen(rest.data(), rest.size(), "rb");
        Expect(file != nullptr, "fmemopen failed");
        orientation = exif::JpegOrientation(file);
        Expect(ftell(file) == 0, "the file is not rewound");
        fclose(file);
    }
    Expect(orientation >= 0 && orientation <= 8, "an orientation outside 0 to 8");
    return 0;
}
