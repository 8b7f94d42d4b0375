// libheif, loaded on first use (lazy.h): the forwarders of heif.list.
// libheif brings its codecs with it: libde265 and x265 for HEVC, libaom
// and dav1d for AV1, and the shared C++ runtime.
//
// gd 2.3.3 reads and writes the pixels of libheif's interleaved RGBA
// plane as if each row followed the last, 4 bytes a pixel, and asks for
// no stride; libheif starts each row on a 16-byte boundary and at least
// 256 bytes after the last, so every picture less than 64 pixels wide or
// of a width that is not a multiple of 4 would come out sheared. The plane
// of an image gd decoded is closed up in place before gd reads it (gd only
// reads it, and then releases the image); the plane of the image gd
// creates to encode is spread out to libheif's rows just before it is
// encoded.
#include <libheif/heif.h>

#include <cstring>

namespace {
// What every call answers without libheif.
constexpr heif_error kNoLibrary = {heif_error_Unsupported_feature, heif_suberror_Unspecified,
                                   "libheif cannot be loaded"};
}  // namespace

#define LAZY_LIST "heif.list"
#define LAZY_SONAME KORVID_LIBHEIF
#include "forwarders.h"

namespace {

// The image gd's writer created and fills row after row: one a thread, as
// gd writes one image at a time.
thread_local const heif_image* filled = nullptr;

// The rows of an image's interleaved plane, as libheif lays them out.
struct Rows {
    uint8_t* plane = nullptr;
    size_t stride = 0;  // bytes from the start of a row to the next one
    size_t bytes = 0;   // bytes of the pixels of a row
    int height = 0;

    Rows(const Functions* f, const heif_image* image) {
        int s = 0;
        heif_image* im = const_cast<heif_image*>(image);
        plane = f->heif_image_get_plane(im, heif_channel_interleaved, &s);
        int width = f->heif_image_get_width(image, heif_channel_interleaved);
        height = f->heif_image_get_height(image, heif_channel_interleaved);
        if (!plane || s <= 0 || width <= 0 || height <= 0) {
            plane = nullptr;
            return;
        }
        stride = static_cast<size_t>(s);
        bytes = static_cast<size_t>(width) * 4;
        if (bytes > stride) plane = nullptr;
    }

    // Row after row, as gd reads them.
    void CloseUp() const {
        for (int y = 1; plane && y < height; ++y) memmove(plane + y * bytes, plane + y * stride, bytes);
    }
    // Back where libheif has them, from the last row to the first.
    void SpreadOut() const {
        for (int y = height - 1; plane && y > 0; --y) memmove(plane + y * stride, plane + y * bytes, bytes);
    }
};

}  // namespace

const lazy::Library lazy::Heif = {Available, Problem};

heif_error heif_image_create(int width, int height, heif_colorspace colorspace,
                             heif_chroma chroma, heif_image** image) {
    const Functions* f = Lib();
    if (!f) {
        *image = nullptr;
        return kNoLibrary;
    }
    heif_error error = f->heif_image_create(width, height, colorspace, chroma, image);
    filled = error.code == heif_error_Ok ? *image : nullptr;
    return error;
}

// With no stride asked for, the interleaved plane is laid out row after
// row (a decoded image's now; the one gd fills at its encoding).
const uint8_t* heif_image_get_plane_readonly(const heif_image* image, heif_channel channel,
                                             int* stride) {
    const Functions* f = Lib();
    if (!f) return nullptr;
    if (stride || channel != heif_channel_interleaved)
        return f->heif_image_get_plane(const_cast<heif_image*>(image), channel, stride);
    Rows rows(f, image);
    if (image != filled) rows.CloseUp();
    return rows.plane;
}

heif_error heif_context_encode_image(heif_context* context, const heif_image* image,
                                     heif_encoder* encoder, const heif_encoding_options* options,
                                     heif_image_handle** handle) {
    const Functions* f = Lib();
    if (!f) return kNoLibrary;
    if (image == filled) {
        Rows(f, image).SpreadOut();
        filled = nullptr;
    }
    return f->heif_context_encode_image(context, image, encoder, options, handle);
}

void heif_image_release(const heif_image* image) {
    if (image == filled) filled = nullptr;
    if (const Functions* f = Lib()) f->heif_image_release(image);
}
