// The libwebp functions that gd's gd_webp.c calls, forwarded to libwebp
// loaded on first use (lazy.h). Without libwebp, WebPGetInfo finds no
// WebP in any data (gd's reader then gives no image) and the encoders
// write nothing.
#include "lazy.h"
#include "loader.h"

#include <webp/decode.h>
#include <webp/encode.h>

#ifndef KORVID_LIBWEBP
#define KORVID_LIBWEBP "libwebp.so.7"
#endif

namespace {

struct Functions {
    decltype(&WebPGetInfo) getInfo = nullptr;
    decltype(&WebPDecodeARGB) decodeARGB = nullptr;
    decltype(&WebPEncodeRGBA) encodeRGBA = nullptr;
    decltype(&WebPEncodeLosslessRGBA) encodeLosslessRGBA = nullptr;
};

Functions functions;

const lazy::Loaded& Libwebp() {
    static const lazy::Loaded library(KORVID_LIBWEBP, {
        lazy::Find("WebPGetInfo", &functions.getInfo),
        lazy::Find("WebPDecodeARGB", &functions.decodeARGB),
        lazy::Find("WebPEncodeRGBA", &functions.encodeRGBA),
        lazy::Find("WebPEncodeLosslessRGBA", &functions.encodeLosslessRGBA),
    });
    return library;
}

// libwebp's functions, or none when it cannot be loaded.
const Functions* Lib() { return Libwebp().ok() ? &functions : nullptr; }

}  // namespace

const lazy::Library lazy::Webp = {[] { return Libwebp().ok(); },
                                  [] { return Libwebp().problem(); }};

int WebPGetInfo(const uint8_t* data, size_t size, int* width, int* height) {
    const Functions* f = Lib();
    return f ? f->getInfo(data, size, width, height) : 0;
}

uint8_t* WebPDecodeARGB(const uint8_t* data, size_t size, int* width, int* height) {
    const Functions* f = Lib();
    return f ? f->decodeARGB(data, size, width, height) : nullptr;
}

size_t WebPEncodeRGBA(const uint8_t* rgba, int width, int height, int stride, float quality,
                      uint8_t** output) {
    const Functions* f = Lib();
    if (f) return f->encodeRGBA(rgba, width, height, stride, quality, output);
    *output = nullptr;
    return 0;
}

size_t WebPEncodeLosslessRGBA(const uint8_t* rgba, int width, int height, int stride,
                              uint8_t** output) {
    const Functions* f = Lib();
    if (f) return f->encodeLosslessRGBA(rgba, width, height, stride, output);
    *output = nullptr;
    return 0;
}
