// Writing images: to files and to strings, in every format gd writes. Every
// writer of a format, by file or by string, keeps the same faults of gd's
// writer away: the format's table row says which.
#include "copies.h"
#include "functions.h"
#include "lazy.h"
#include "tiffalpha.h"

#include <strings.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What a palette image needs before gd writes it in a format.
enum class Palette {
    AsItIs,
    EntriesInUse,  // every index a pixel holds an entry of the file's palette
    AllEntries,    // all 256 entries of the palette table in the file
    TrueColour,    // gd writes true colour only: a true-colour copy
};

// A format that gd writes, and what korvid keeps from gd's writer of it.
struct Format {
    const char* name;
    int32_t longest;     // the longest side gd writes readably; 0: any
    bool needsColours;   // gd writes nothing readable of a palette without colours
    Palette palette;
    const lazy::Library* library;  // loaded on first use; null: always there
    // gd writes a true-colour image through a palette image that its
    // conversion makes (gdImageCreatePaletteFromTrueColor, 256 colours).
    bool quantizes = false;
};

// libpng refuses sides beyond a million pixels (its default user limit),
// libjpeg beyond 65500, and libwebp beyond 16383: gd then writes nothing.
// GIF, GD and GD2 files hold each side in 16 bits: gd writes what is left
// of a larger one, and the file reads back as another, smaller image.
// A palette without colours gives an empty PNG file and a BMP file whose
// palette, of no entries, its readers take for 256.
const Format Png = {"PNG", 1000000, true, Palette::EntriesInUse, nullptr};
const Format Jpeg = {"JPEG", 65500, false, Palette::AsItIs, &lazy::Jpeg};
const Format Gif = {"GIF", 65535, false, Palette::EntriesInUse, nullptr, true};
const Format Wbmp = {"WBMP", 0, false, Palette::AsItIs, nullptr};
const Format Gd = {"GD", 65535, false, Palette::AsItIs, nullptr};
const Format Gd2 = {"GD2", 65535, false, Palette::AsItIs, nullptr};
const Format Bmp = {"BMP", 0, true, Palette::EntriesInUse, nullptr};
const Format Webp = {"WebP", 16383, false, Palette::TrueColour, &lazy::Webp};
const Format Tiff = {"TIFF", 0, false, Palette::AllEntries, &lazy::Tiff};
const Format Xbm = {"XBM", 0, false, Palette::AsItIs, nullptr};
const Format Avif = {"AVIF", 0, false, Palette::TrueColour, &lazy::Avif};
const Format Heif = {"HEIF", 0, false, Palette::TrueColour, &lazy::Heif};

// gd's PNG, GIF and BMP writers write the palette entries below colorsTotal
// and the pixels' indexes as they are. A pixel on a released entry, or on
// an index never allocated (drawn in a colour beyond the palette), has no
// entry in the file: libpng refuses the row and gd leaves the file cut
// short (and leaks its rows); GIF's codes come out too short for the index
// and garble the pixels after it. While the image is written, every index
// that a pixel holds counts as an entry in use, with the colour it holds.
class PixelEntriesInUse {
public:
    explicit PixelEntriesInUse(gdImagePtr im) : im_(im), total_(im->colorsTotal) {
        if (total_ == 0) return;  // no palette at all: refused before writing
        if (EveryPixelHasItsEntry(im)) return;
        bool held[gdMaxColors] = {};
        for (int y = 0; y < im->sy; ++y)
            for (int x = 0; x < im->sx; ++x) held[im->pixels[y][x]] = true;
        for (int i = 0; i < gdMaxColors; ++i) {
            if (!held[i] || (i < total_ && !im->open[i])) continue;
            im->open[i] = 0;
            opened_.push_back(i);
            if (i >= im->colorsTotal) im->colorsTotal = i + 1;
        }
    }
    ~PixelEntriesInUse() {
        for (int i : opened_) im_->open[i] = 1;
        im_->colorsTotal = total_;
    }

private:
    // Mostly so: no entry released and no pixel beyond the palette.
    static bool EveryPixelHasItsEntry(gdImagePtr im) {
        for (int i = 0; i < im->colorsTotal; ++i)
            if (im->open[i]) return false;
        for (int y = 0; y < im->sy; ++y)
            if (Highest(im->pixels[y], im->sx) >= im->colorsTotal) return false;
        return true;
    }

    // The highest index in a row of n pixels, sixteen at a step where the
    // processor has the instruction.
    static unsigned char Highest(const unsigned char* row, int n) {
        unsigned char highest = 0;
        int x = 0;
#ifdef __SSE2__
        __m128i most = _mm_setzero_si128();
        for (; x + 16 <= n; x += 16)
            most = _mm_max_epu8(most, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        unsigned char lanes[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), most);
        for (unsigned char lane : lanes) highest = std::max(highest, lane);
#endif
        for (; x < n; ++x) highest = std::max(highest, row[x]);
        return highest;
    }

    gdImagePtr im_;
    int total_;
    std::vector<int> opened_;
};

// gd's TIFF writer makes the file's colour map of 256 entries but fills only
// those below colorsTotal: the rest is whatever its new buffer held. A
// palette of exactly two colours it writes as one bit a pixel, with a byte
// a pixel, and the picture comes back garbled. While the image is written,
// the palette counts all 256 entries of gd's table (a new image's unused
// entries are black).
class AllEntries {
public:
    explicit AllEntries(gdImagePtr im) : im_(im), total_(im->colorsTotal) {
        im->colorsTotal = gdMaxColors;
    }
    ~AllEntries() { im_->colorsTotal = total_; }

private:
    gdImagePtr im_;
    int total_;
};

struct FreeData {
    void operator()(void* data) const { gdFree(data); }
};
using Data = std::unique_ptr<void, FreeData>;

// gd's gdTrueColorAlpha, in unsigned arithmetic: a palette entry may hold
// components beyond 0 to 255, negative ones among them (a grey merge of
// more than 100 per cent makes them), which gd's macro would shift
// (undefined for a negative number); the bits are the same.
int Packed(int red, int green, int blue, int alpha) {
    return int((unsigned(alpha) << 24) + (unsigned(red) << 16) + (unsigned(green) << 8) +
               unsigned(blue));
}

// A true-colour copy of a palette image, pixel for pixel what
// gdImagePaletteToTrueColor makes of it (the transparent index clear
// black), without changing the image itself.
Image TrueColourCopy(gdImagePtr im) {
    Image copy(gdImageCreateTrueColor(im->sx, im->sy));
    if (!copy) return copy;
    for (int y = 0; y < im->sy; ++y)
        for (int x = 0; x < im->sx; ++x) {
            int c = im->pixels[y][x];
            copy->tpixels[y][x] = c == im->transparent
                                      ? Packed(0, 0, 0, gdAlphaTransparent)
                                      : Packed(im->red[c], im->green[c], im->blue[c], im->alpha[c]);
        }
    return copy;
}

// The image as gd's writer of a format is handed it, for one write: the
// image itself, with its palette made whole for the length of the write,
// or a true-colour copy. A true-colour image whose quantization method is
// NeuQuant goes to a writer that quantizes as a palette copy made by
// NeuQuant (gd's conversion by NeuQuant frees the image's pixels and
// crashes).
class Prepared {
public:
    Prepared(gdImagePtr im, const Format& format) : image_(im) {
        Palette palette = format.palette;
        if (gdImageTrueColor(im)) {
            if (format.quantizes && im->paletteQuantizationMethod == GD_QUANT_NEUQUANT) {
                copy_.reset(NeuQuantCopy(im, gdMaxColors, ConversionSample(im)));
                image_ = copy_.get();
            }
            return;
        }
        if (palette == Palette::EntriesInUse) entries_ = std::make_unique<PixelEntriesInUse>(im);
        if (palette == Palette::AllEntries) all_ = std::make_unique<AllEntries>(im);
        if (palette == Palette::TrueColour) {
            copy_ = TrueColourCopy(im);
            image_ = copy_.get();
        }
    }
    gdImagePtr get() const { return image_; }

private:
    gdImagePtr image_;
    Image copy_;
    std::unique_ptr<PixelEntriesInUse> entries_;
    std::unique_ptr<AllEntries> all_;
};

// Refuses the call when gd's writer of the format would write nothing, or
// nothing that reads back as the image: the program must not lose an old
// file, or take an empty string for an image.
void Writable(Reply& c, gdImagePtr im, const Format& format) {
    std::string name = format.name;
    if (format.library && !format.library->available()) {
        c.refuse(0, name + " needs " + format.library->problem());
    } else if (format.longest && (im->sx > format.longest || im->sy > format.longest)) {
        c.refuse(1, "is " + std::to_string(im->sx) + " x " + std::to_string(im->sy) +
                        " pixels: gd writes " + name + " images of at most " +
                        std::to_string(format.longest) + " pixels a side");
    } else if (format.needsColours && !gdImageTrueColor(im) && im->colorsTotal == 0) {
        c.refuse(1, "has no colour allocated: gd writes no readable " + name + " of it");
    }
}

// The image as gd's writer of the format is to have it, or the call
// refused.
Prepared ForWriting(Reply& c, gdImagePtr im, const Format& format) {
    Writable(c, im, format);
    Prepared image(im, format);
    if (!image.get()) c.refuse(1, "could not be copied for writing as " + std::string(format.name));
    return image;
}

// Whether write wrote: a writer that can fail other than in its stream
// says so; gd's writers' failures show in the stream.
template <typename Write>
bool Wrote(Write& write, gdImagePtr im, FILE* file) {
    if constexpr (std::is_same_v<decltype(write(im, file)), bool>) {
        return write(im, file);
    } else {
        write(im, file);
        return true;
    }
}

// The file named by argument n (name) opened, written by write, closed. A
// file that cannot be opened, or whose writing fails (a full disk), rejects
// the call: the program must not take a lost image for a written one. What
// was written stays; the name may not be ours to remove.
template <typename Write>
int Store(Reply& c, int n, const std::string& name, Write write) {
    File file(name.empty() ? nullptr : fopen(name.c_str(), "wb"));
    if (!file) c.badArgument(n, "cannot be opened for writing");
    bool failed = !write(file.get());
    failed = ferror(file.get()) != 0 || failed;
    if (fclose(file.release()) != 0 || failed) c.refuse(n, "could not be written");
    return c.empty();
}

// A writer to a file: the arguments converted, the image checked, gd
// writes into the file.
template <typename Write>
int WriteFile(Reply& c, gdImagePtr im, const Format& format, int n, const std::string& name,
              Write write) {
    Prepared image = ForWriting(c, im, format);
    return Store(c, n, name, [&](FILE* file) { return Wrote(write, image.get(), file); });
}

// A writer to a string: the same checks, and gd's bytes as the result.
// None from gd rejects the call, but when *nothing is set: then the writer
// has found that there is nothing to write, and the result is empty.
template <typename Write>
int WriteString(Reply& c, gdImagePtr im, const Format& format, Write write,
                const bool* nothing = nullptr) {
    Prepared image = ForWriting(c, im, format);
    int size = 0;
    Data data(write(image.get(), &size));
    if (!data && nothing && *nothing) return c.empty();
    if (!data || size < 0) c.refuse(0, "gd could not write the image as " + std::string(format.name));
    return c.bytes(data.get(), size_t(size));
}

// A writer to a file of a format whose codec may refuse an image that the
// checks let through (AVIF, HEIF: gd then writes nothing and says so only
// in a message): gd writes the bytes to memory first, and only bytes reach
// the file, so that a refusal leaves an old file as it was.
template <typename Write>
int WriteEncoded(Reply& c, gdImagePtr im, const Format& format, int n, const std::string& name,
                 Write write) {
    Prepared image = ForWriting(c, im, format);
    int size = 0;
    Data data(write(image.get(), &size));
    if (!data || size <= 0)
        c.refuse(0, "gd could not write the image as " + std::string(format.name));
    size_t bytes = size_t(size);
    return Store(c, n, name, [&](FILE* file) { return fwrite(data.get(), 1, bytes, file) == bytes; });
}

// gd's writers' output in memory, as a file holds it: what a seek past
// the end skips reads as zeros. (gd's own memory stream, of its ...Ptr
// writers, leaves such bytes as its memory held them: libtiff aligns its
// directory so, and gdImageTiffPtr's TIFF data has a byte of the heap in
// it.) Nothing is thrown into gd: a write that finds no memory fails.
class MemoryOut {
public:
    MemoryOut() {
        ctx_.getC = [](gdIOCtxPtr) { return EOF; };
        ctx_.getBuf = [](gdIOCtxPtr, void*, int) { return 0; };
        ctx_.putC = [](gdIOCtxPtr ctx, int c) {
            unsigned char byte = static_cast<unsigned char>(c);
            Of(ctx)->put(&byte, 1);
        };
        ctx_.putBuf = [](gdIOCtxPtr ctx, const void* data, int n) {
            return n > 0 && Of(ctx)->put(data, size_t(n)) ? n : 0;
        };
        ctx_.seek = [](gdIOCtxPtr ctx, const int at) {
            if (at < 0) return 0;
            Of(ctx)->at_ = size_t(at);
            return 1;
        };
        ctx_.tell = [](gdIOCtxPtr ctx) { return long(Of(ctx)->at_); };
        ctx_.gd_free = [](gdIOCtxPtr) {};
        ctx_.data = this;
    }
    MemoryOut(const MemoryOut&) = delete;
    MemoryOut& operator=(const MemoryOut&) = delete;

    gdIOCtxPtr ctx() { return &ctx_; }
    // What was written; false when a write failed.
    bool good() const { return good_; }
    std::vector<unsigned char>& bytes() { return bytes_; }

private:
    static MemoryOut* Of(gdIOCtxPtr ctx) { return static_cast<MemoryOut*>(ctx->data); }
    bool put(const void* data, size_t n) {
        try {
            if (at_ + n > bytes_.size()) bytes_.resize(at_ + n);
        } catch (const std::bad_alloc&) {
            return good_ = false;
        }
        memcpy(bytes_.data() + at_, data, n);
        at_ += n;
        return true;
    }

    gdIOCtx ctx_{};
    std::vector<unsigned char> bytes_;
    size_t at_ = 0;
    bool good_ = true;
};

// gd's TIFF of an image, in memory (MemoryOut), its alpha named
// unassociated (tiffalpha.h); none when gd could not write it (it says
// so). In memory first because gd's writer, when a write to its stream
// fails, returns without releasing what it holds: every failed write to a
// file (a full disk) would leak libtiff's state and a row.
bool TiffBytes(gdImagePtr im, std::vector<unsigned char>* bytes) {
    MemoryOut out;
    uint64_t warned = GdWarnings();
    gdImageTiffCtx(im, out.ctx());
    if (!out.good() || GdWarnings() != warned || out.bytes().empty() ||
        out.bytes().size() > size_t(INT_MAX))
        return false;
    tiffalpha::NameUnassociated(out.bytes().data(), out.bytes().size());
    bytes->swap(out.bytes());
    return true;
}

// The same bytes written to a file; false when gd wrote none.
bool WriteTiff(gdImagePtr im, FILE* file) {
    std::vector<unsigned char> bytes;
    if (!TiffBytes(im, &bytes)) return false;
    fwrite(bytes.data(), 1, bytes.size(), file);
    return true;
}

// gd's BMP header gives the file's size, and an uncompressed file's size of
// pixels, without the padding that ends each row on four bytes: where a
// row's bytes are no multiple of four, other readers (ImageMagick among
// them) refuse the file. Sets both from the bytes gd wrote.
void BmpSizes(unsigned char* data, size_t size) {
    auto get = [data](size_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    auto put = [data](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    constexpr size_t FileHeader = 14, InfoHeader = 40;
    if (size < FileHeader + InfoHeader || data[0] != 'B' || data[1] != 'M' || size > UINT32_MAX)
        return;
    put(2, uint32_t(size));
    uint32_t pixelsAt = get(10);
    if (get(FileHeader + 16) == 0 && pixelsAt <= size) put(FileHeader + 20, uint32_t(size) - pixelsAt);
}

// gd's BMP of an image, in memory, its sizes set right; none when gd
// could not write it.
bool BmpBytes(gdImagePtr im, int compression, std::vector<unsigned char>* bytes) {
    MemoryOut out;
    gdImageBmpCtx(im, out.ctx(), compression);
    if (!out.good() || out.bytes().empty() || out.bytes().size() > size_t(INT_MAX)) return false;
    BmpSizes(out.bytes().data(), out.bytes().size());
    bytes->swap(out.bytes());
    return true;
}

bool WriteBmp(gdImagePtr im, FILE* file, int compression) {
    std::vector<unsigned char> bytes;
    if (!BmpBytes(im, compression, &bytes)) return false;
    fwrite(bytes.data(), 1, bytes.size(), file);
    return true;
}

// gd's writer of a format to a file, which shows its failures in the
// stream.
template <void (*Write)(gdImagePtr, FILE*)>
bool Streamed(gdImagePtr im, FILE* file) {
    Write(im, file);
    return true;
}

// The writers that gdImageFile picks by a file name's extension, with its
// defaults for the arguments that their own functions take: to a file, or
// for the formats that WriteEncoded writes, to memory.
struct Extension {
    const char* extension;
    const Format* format;
    bool (*write)(gdImagePtr, FILE*);
    void* (*encode)(gdImagePtr, int*) = nullptr;
};

void WriteWbmp(gdImagePtr im, FILE* f) { gdImageWBMP(im, gdImageColorClosest(im, 0, 0, 0), f); }
bool WriteBmpRle(gdImagePtr im, FILE* f) { return WriteBmp(im, f, 1); }
void WriteJpeg(gdImagePtr im, FILE* f) { gdImageJpeg(im, f, -1); }
void WriteGd2(gdImagePtr im, FILE* f) { gdImageGd2(im, f, 0, GD2_FMT_COMPRESSED); }
void* AvifBytes(gdImagePtr im, int* size) { return gdImageAvifPtrEx(im, size, -1, 6); }

const Extension Extensions[] = {
    {".gif", &Gif, Streamed<gdImageGif>},
    {".gd", &Gd, Streamed<gdImageGd>},
    {".wbmp", &Wbmp, Streamed<WriteWbmp>},
    {".bmp", &Bmp, WriteBmpRle},
    {".png", &Png, Streamed<gdImagePng>},
    {".jpg", &Jpeg, Streamed<WriteJpeg>},
    {".jpeg", &Jpeg, Streamed<WriteJpeg>},
    {".tiff", &Tiff, WriteTiff},
    {".tif", &Tiff, WriteTiff},
    {".gd2", &Gd2, Streamed<WriteGd2>},
    {".webp", &Webp, Streamed<gdImageWebp>},
    {".avif", &Avif, nullptr, AvifBytes},
    {".heic", &Heif, nullptr, gdImageHeifPtr},
};

// The names of formats that gd reads but does not write, by a library
// loaded on first use.
const struct {
    const char* extension;
    const lazy::Library* library;
} ReadOnly[] = {{".heix", &lazy::Heif}, {".xpm", &lazy::Xpm}};

// The writer of a file name, as gdImageFile finds it: its last period on,
// case ignored; null when gd writes no such file.
const Extension* FindExtension(const std::string& name) {
    size_t period = name.rfind('.');
    if (period == std::string::npos) return nullptr;
    for (const Extension& row : Extensions)
        if (strcasecmp(name.c_str() + period, row.extension) == 0) return &row;
    return nullptr;
}

// The library loaded on first use that a file name's format needs, or
// null.
const lazy::Library* LibraryOf(const std::string& name) {
    if (const Extension* extension = FindExtension(name)) return extension->format->library;
    size_t period = name.rfind('.');
    for (const auto& row : ReadOnly)
        if (period != std::string::npos && strcasecmp(name.c_str() + period, row.extension) == 0)
            return row.library;
    return nullptr;
}

// The name of an XBM file's identifiers (NAME_width, NAME_height,
// NAME_bits) as gd makes it of the file's name, the part after the last
// '/' or '\\' without ".xbm", here cut to 220 bytes: with a longer one the
// line of NAME_bits is longer than the lines that readers of XBM files
// take (gd's own reads 255 bytes).
std::string XbmName(const std::string& file) {
    std::string name = file.substr(file.find_last_of("/\\") + 1);
    size_t period = name.rfind('.');
    if (period != std::string::npos && strcasecmp(name.c_str() + period, ".xbm") == 0) name.erase(period);
    return name.substr(0, 220);
}

// An animation frame, and the previous frame: palette images, since gd
// writes a true-colour one through a palette of its own that the frames
// would not share.
void PaletteFrame(Reply& c, int n, gdImagePtr im) {
    if (gdImageTrueColor(im))
        c.refuse(n, "is a true-colour image: a frame is a palette image "
                    "(GdImageCreatePaletteFromTrueColor makes one)");
}

// True when the frame shows nothing that the previous image does not, as
// gd's optimiser compares them: the colour of each pixel of the previous
// image, found exactly in the frame's palette, is the frame's pixel. gd
// then makes a frame of no pixels, fails to ("GD Warning: one parameter to
// a memory allocation multiplication is negative or zero") and writes
// nothing.
bool ChangesNothing(gdImagePtr frame, gdImagePtr previous) {
    int found[gdMaxColors];
    std::fill(std::begin(found), std::end(found), -2);
    for (int y = 0; y < frame->sy; ++y)
        for (int x = 0; x < frame->sx; ++x) {
            int was = previous->pixels[y][x];
            if (found[was] == -2)
                found[was] = gdImageColorExactAlpha(frame, previous->red[was], previous->green[was],
                                                    previous->blue[was], previous->alpha[was]);
            if (found[was] != frame->pixels[y][x]) return false;
        }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The writers of gd's 1.8 interface

// GdImagePng(image, file) -> ""
int ImagePng(Args<fn::GdImagePng> c) {
    gdImagePtr im = c.read<1>();
    return WriteFile(c, im, Png, 2, c.read<2>(), gdImagePng);
}

// GdImageJpeg(image, file, quality) -> ""
int ImageJpeg(Args<fn::GdImageJpeg> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int quality = c.read<3>();
    return WriteFile(c, im, Jpeg, 2, file, [&](gdImagePtr image, FILE* out) {
        fprintf(stderr, "qual %d\n", quality);
        gdImageJpeg(image, out, quality);
    });
}

// GdImageGd(image, file) -> ""
int ImageGd(Args<fn::GdImageGd> c) {
    gdImagePtr im = c.read<1>();
    return WriteFile(c, im, Gd, 2, c.read<2>(), gdImageGd);
}

// GdImageGd2(image, file, chunk size, format) -> ""
int ImageGd2(Args<fn::GdImageGd2> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int chunkSize = c.read<3>(), format = c.read<4>();
    return WriteFile(c, im, Gd2, 2, file,
                     [&](gdImagePtr image, FILE* out) { gdImageGd2(image, out, chunkSize, format); });
}

// GdImageWBMP(image, file, foreground) -> ""
int ImageWBMP(Args<fn::GdImageWBMP> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int foreground = c.read<3>();
    return WriteFile(c, im, Wbmp, 2, file,
                     [&](gdImagePtr image, FILE* out) { gdImageWBMP(image, foreground, out); });
}

// ---------------------------------------------------------------------------
// Files

// GdImagePngEx(image, file, level) -> ""
int ImagePngEx(Args<fn::GdImagePngEx> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int level = c.read<3>();
    return WriteFile(c, im, Png, 2, file,
                     [&](gdImagePtr image, FILE* out) { gdImagePngEx(image, out, level); });
}

// GdImageGif(image, file) -> ""
int ImageGif(Args<fn::GdImageGif> c) {
    gdImagePtr im = c.read<1>();
    return WriteFile(c, im, Gif, 2, c.read<2>(), gdImageGif);
}

// GdImageBmp(image, file [, compression]) -> ""
int ImageBmp(Args<fn::GdImageBmp> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int compression = c.optional<3>(0);
    return WriteFile(c, im, Bmp, 2, file,
                     [&](gdImagePtr image, FILE* out) { return WriteBmp(image, out, compression); });
}

// GdImageWebp(image, file [, quality]) -> ""
int ImageWebp(Args<fn::GdImageWebp> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int quality = c.optional<3>(-1);
    return WriteFile(c, im, Webp, 2, file,
                     [&](gdImagePtr image, FILE* out) { gdImageWebpEx(image, out, quality); });
}

// GdImageTiff(image, file) -> ""
int ImageTiff(Args<fn::GdImageTiff> c) {
    gdImagePtr im = c.read<1>();
    return WriteFile(c, im, Tiff, 2, c.read<2>(), WriteTiff);
}

// GdImageXbm(image, file, foreground) -> "": the pixels of the foreground
// colour set bits, the others clear
int ImageXbm(Args<fn::GdImageXbm> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int foreground = c.read<3>(im);
    std::string name = XbmName(file);
    return WriteFile(c, im, Xbm, 2, file, [&](gdImagePtr image, FILE* out) {
        gdIOCtx* context = gdNewFileCtx(out);
        if (!context) c.refuse(0, "gd had no memory to write the file");
        gdImageXbmCtx(image, name.data(), foreground, context);
        context->gd_free(context);
    });
}

// GdImageAvif(image, file [, quality [, speed]]) -> "": speed 6 unless
// given, as gdImageAvif writes (gdImageAvifPtr takes 0, the slowest).
int ImageAvif(Args<fn::GdImageAvif> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int quality = c.optional<3>(-1), speed = c.optional<4>(6);
    return WriteEncoded(c, im, Avif, 2, file, [&](gdImagePtr image, int* size) {
        return gdImageAvifPtrEx(image, size, quality, speed);
    });
}

// GdImageHeif(image, file [, quality [, codec [, chroma]]]) -> ""
int ImageHeif(Args<fn::GdImageHeif> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    int quality = c.optional<3>(-1);
    gdHeifCodec codec = c.optional<4>(GD_HEIF_CODEC_HEVC);
    gdHeifChroma chroma = c.optional<5>(GD_HEIF_CHROMA_444);
    return WriteEncoded(c, im, Heif, 2, file, [&](gdImagePtr image, int* size) {
        return gdImageHeifPtrEx(image, size, quality, codec, chroma);
    });
}

// GdImageFile(image, file) -> "": the format from the name's extension.
int ImageFile(Args<fn::GdImageFile> c) {
    gdImagePtr im = c.read<1>();
    std::string file = c.read<2>();
    const Extension* extension = FindExtension(file);
    if (!extension)
        c.badArgument(2, gdSupportsFileType(file.c_str(), 0)
                             ? "names a format that gd reads but does not write"
                             : "has no extension of a format that gd writes");
    if (extension->encode) return WriteEncoded(c, im, *extension->format, 2, file, extension->encode);
    return WriteFile(c, im, *extension->format, 2, file, extension->write);
}

// GdSupportsFileType(file [, writing]) -> 1 or 0: by the name's extension,
// as gd's own table has it, and the formats of libraries loaded on first
// use (JPEG, TIFF, WebP, AVIF, HEIF, XPM) only while they can be loaded.
int SupportsFileType(Args<fn::GdSupportsFileType> c) {
    std::string name = c.read<1>();
    int writing = c.optional<2>(0);
    const lazy::Library* library = LibraryOf(name);
    bool missing = library && !library->available();
    return c.value(!missing && gdSupportsFileType(name.c_str(), writing));
}

// ---------------------------------------------------------------------------
// Strings

// GdImagePngPtr(image [, level]) -> the bytes of a PNG file
int ImagePngPtr(Args<fn::GdImagePngPtr> c) {
    gdImagePtr im = c.read<1>();
    int level = c.optional<2>(-1);
    return WriteString(c, im, Png,
                       [&](gdImagePtr image, int* size) { return gdImagePngPtrEx(image, size, level); });
}

// GdImageJpegPtr(image [, quality]) -> the bytes of a JPEG file
int ImageJpegPtr(Args<fn::GdImageJpegPtr> c) {
    gdImagePtr im = c.read<1>();
    int quality = c.optional<2>(-1);
    return WriteString(c, im, Jpeg,
                       [&](gdImagePtr image, int* size) { return gdImageJpegPtr(image, size, quality); });
}

// GdImageGifPtr(image) -> the bytes of a GIF file
int ImageGifPtr(Args<fn::GdImageGifPtr> c) {
    gdImagePtr im = c.read<1>();
    return WriteString(c, im, Gif, gdImageGifPtr);
}

// GdImageWBMPPtr(image, foreground) -> the bytes of a WBMP file
int ImageWBMPPtr(Args<fn::GdImageWBMPPtr> c) {
    gdImagePtr im = c.read<1>();
    int foreground = c.read<2>();
    return WriteString(c, im, Wbmp, [&](gdImagePtr image, int* size) {
        return gdImageWBMPPtr(image, size, foreground);
    });
}

// GdImageGdPtr(image) -> the bytes of a GD file
int ImageGdPtr(Args<fn::GdImageGdPtr> c) {
    gdImagePtr im = c.read<1>();
    return WriteString(c, im, Gd, gdImageGdPtr);
}

// GdImageGd2Ptr(image, chunk size, format) -> the bytes of a GD2 file
int ImageGd2Ptr(Args<fn::GdImageGd2Ptr> c) {
    gdImagePtr im = c.read<1>();
    int chunkSize = c.read<2>(), format = c.read<3>();
    return WriteString(c, im, Gd2, [&](gdImagePtr image, int* size) {
        return gdImageGd2Ptr(image, chunkSize, format, size);
    });
}

// GdImageBmpPtr(image [, compression]) -> the bytes of a BMP file
int ImageBmpPtr(Args<fn::GdImageBmpPtr> c) {
    gdImagePtr im = c.read<1>();
    int compression = c.optional<2>(0);
    Prepared image = ForWriting(c, im, Bmp);
    std::vector<unsigned char> bytes;
    if (!BmpBytes(image.get(), compression, &bytes)) c.refuse(0, "gd could not write the image as BMP");
    return c.bytes(bytes.data(), bytes.size());
}

// GdImageWebpPtr(image [, quality]) -> the bytes of a WebP file
int ImageWebpPtr(Args<fn::GdImageWebpPtr> c) {
    gdImagePtr im = c.read<1>();
    int quality = c.optional<2>(-1);
    return WriteString(c, im, Webp, [&](gdImagePtr image, int* size) {
        return gdImageWebpPtrEx(image, size, quality);
    });
}

// GdImageTiffPtr(image) -> the bytes of a TIFF file
int ImageTiffPtr(Args<fn::GdImageTiffPtr> c) {
    gdImagePtr im = c.read<1>();
    Prepared image = ForWriting(c, im, Tiff);
    std::vector<unsigned char> bytes;
    if (!TiffBytes(image.get(), &bytes)) c.refuse(0, "gd could not write the image as TIFF");
    return c.bytes(bytes.data(), bytes.size());
}

// GdImageAvifPtr(image [, quality [, speed]]) -> the bytes of an AVIF file
int ImageAvifPtr(Args<fn::GdImageAvifPtr> c) {
    gdImagePtr im = c.read<1>();
    int quality = c.optional<2>(-1), speed = c.optional<3>(6);
    return WriteString(c, im, Avif, [&](gdImagePtr image, int* size) {
        return gdImageAvifPtrEx(image, size, quality, speed);
    });
}

// GdImageHeifPtr(image [, quality [, codec [, chroma]]]) -> the bytes of a HEIF file
int ImageHeifPtr(Args<fn::GdImageHeifPtr> c) {
    gdImagePtr im = c.read<1>();
    int quality = c.optional<2>(-1);
    gdHeifCodec codec = c.optional<3>(GD_HEIF_CODEC_HEVC);
    gdHeifChroma chroma = c.optional<4>(GD_HEIF_CHROMA_444);
    return WriteString(c, im, Heif, [&](gdImagePtr image, int* size) {
        return gdImageHeifPtrEx(image, size, quality, codec, chroma);
    });
}

// ---------------------------------------------------------------------------
// Animated GIF, as strings that the program joins

// GdImageGifAnimBeginPtr(image, globalColourMap, loops) -> the file's start
int ImageGifAnimBeginPtr(Args<fn::GdImageGifAnimBeginPtr> c) {
    gdImagePtr im = c.read<1>();
    int global = c.read<2>(), loops = c.read<3>();
    PaletteFrame(c, 1, im);
    return WriteString(c, im, Gif, [&](gdImagePtr image, int* size) {
        return gdImageGifAnimBeginPtr(image, size, global, loops);
    });
}

// GdImageGifAnimAddPtr(image, localColourMap, left, top, delay, disposal
// [, previous]) -> the frame, or "" when it changes nothing of the previous.
// gd compares the frame with the previous image over the frame's size.
int ImageGifAnimAddPtr(Args<fn::GdImageGifAnimAddPtr> c) {
    gdImagePtr im = c.read<1>();
    int local = c.read<2>(), left = c.read<3>(), top = c.read<4>();
    int delay = c.read<5>(), disposal = c.read<6>();
    gdImagePtr previous = c.optional<7>(nullptr);
    PaletteFrame(c, 1, im);
    if (previous) PaletteFrame(c, 7, previous);
    if (previous && (previous->sx < im->sx || previous->sy < im->sy))
        c.refuse(7, "is smaller than the frame (" + std::to_string(previous->sx) + " x " +
                        std::to_string(previous->sy) + " against " + std::to_string(im->sx) +
                        " x " + std::to_string(im->sy) + ")");
    bool unchanged = false;
    auto write = [&](gdImagePtr image, int* size) -> void* {
        unchanged = previous && ChangesNothing(image, previous);
        if (unchanged) return nullptr;
        return gdImageGifAnimAddPtr(image, size, local, left, top, delay, disposal, previous);
    };
    return WriteString(c, im, Gif, write, &unchanged);
}

// GdImageGifAnimEndPtr() -> the file's end
int ImageGifAnimEndPtr(Args<fn::GdImageGifAnimEndPtr> c) {
    int size = 0;
    Data data(gdImageGifAnimEndPtr(&size));
    if (!data) c.refuse(0, "gd could not end the animation");
    return c.bytes(data.get(), size_t(size));
}
