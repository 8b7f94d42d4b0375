// libavif, loaded on first use (lazy.h): the forwarders of avif.list.
// libavif brings its codecs with it: libaom, dav1d, libgav1, rav1e and
// SVT-AV1, and libyuv.
//
// gd 2.3.3 leaks in both directions, by as much as the picture: its
// reader gives libavif a new buffer on every read and frees none, and its
// writer never destroys the avifImage it creates. The forwarders below
// free them where gd does not.
#include <avif/avif.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr avifResult kNoLibrary = AVIF_RESULT_NO_CODEC_AVAILABLE;

const char* Why();
void Release();

// A decoder, image or encoder as libavif's creators give it, with every
// field empty: what gd fills in and reads back without libavif.
template <typename T>
T* Empty() {
    return static_cast<T*>(calloc(1, sizeof(T)));
}

// An empty decoder, and the reader gd gave it.
void DestroyEmpty(avifDecoder* decoder) {
    if (decoder->io && decoder->io->destroy) decoder->io->destroy(decoder->io);
    free(decoder);
}

}  // namespace

#define LAZY_LIST "avif.list"
#define LAZY_SONAME KORVID_LIBAVIF
#include "forwarders.h"

namespace {

const char* Why() {
    static const std::string why = Problem();
    return why.c_str();
}

// gd's reader, as the decoder sees it: each buffer gd's read gives is
// freed at the next read, or at the end, when libavif may no longer use
// it (gd says its data are not persistent).
struct Reader {
    avifIO io;  // first, so that the decoder's avifIO* is the Reader's
    avifIO* gd;
    void* last;
};

avifResult Read(avifIO* io, uint32_t flags, uint64_t offset, size_t size, avifROData* out) {
    Reader* reader = reinterpret_cast<Reader*>(io);
    void* previous = reader->last;
    reader->last = nullptr;
    avifResult result = reader->gd->read(reader->gd, flags, offset, size, out);
    if (result == AVIF_RESULT_OK) reader->last = const_cast<uint8_t*>(out->data);
    if (previous != reader->last) avifFree(previous);
    return result;
}

void DestroyReader(avifIO* io) {
    Reader* reader = reinterpret_cast<Reader*>(io);
    avifFree(reader->last);
    reader->gd->destroy(reader->gd);
    delete reader;
}

// The image gd's writer created and has not destroyed: one a thread, as
// gd writes one image at a time.
thread_local avifImage* unreleased = nullptr;

void Release() {
    if (!unreleased) return;
    if (const Functions* f = Lib()) f->avifImageDestroy(unreleased);
    else free(unreleased);
    unreleased = nullptr;
}

}  // namespace

const lazy::Library lazy::Avif = {Available, Problem};

void avifDecoderSetIO(avifDecoder* decoder, avifIO* io) {
    const Functions* f = Lib();
    if (!f) {
        decoder->io = io;
        return;
    }
    Reader* reader = new (std::nothrow) Reader{*io, io, nullptr};
    if (!reader) return f->avifDecoderSetIO(decoder, io);
    reader->io.read = Read;
    reader->io.destroy = DestroyReader;
    f->avifDecoderSetIO(decoder, &reader->io);
}

avifImage* avifImageCreate(uint32_t width, uint32_t height, uint32_t depth,
                           avifPixelFormat format) {
    const Functions* f = Lib();
    Release();
    unreleased = f ? f->avifImageCreate(width, height, depth, format) : Empty<avifImage>();
    return unreleased;
}

// The last thing gd's writer does with the pixels, and so with the image
// (after it is encoded, or when it cannot be).
void avifRGBImageFreePixels(avifRGBImage* rgb) {
    if (const Functions* f = Lib()) f->avifRGBImageFreePixels(rgb);
    Release();
}
