// Reading images whatever their format (found from the data's first
// bytes), from files and from strings, and the readers of the formats
// that came with gd 2: GIF, BMP, TGA, WebP, TIFF, XPM, AVIF and HEIF. Each
// image keeps what its data holds: true colour stays true colour, alpha
// stays. What every reader checks before gd reads (announced.h, budget.h),
// and the format and size of data without reading its pixels (korvid's
// own).
#include "announced.h"
#include "bmff.h"
#include "budget.h"
#include "copies.h"
#include "detect.h"
#include "exif.h"
#include "functions.h"
#include "lazy.h"
#include "tiffalpha.h"
#include "xpm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Reader {
    Guard guard;
    gdImagePtr (*read)(FILE*);
    // Its true-colour images need Kept's pass over their pixels: gd's GD
    // and GD2 readers take all 32 bits of a pixel from the file, and its
    // PNG, TIFF and HEIF readers give pixels alpha without saving it. gd's
    // other readers give opaque pixels (JPEG, BMP) or save the alpha they
    // give (WebP, TGA, AVIF), always within its 7 bits; GIF, XBM and WBMP
    // give palette images.
    bool pixels;
};

// gd's GIF reader names the transparent colour of a Graphic Control
// Extension with gdImageColorTransparent on its new image, whose
// transparent entry is none (-1): gd then resets the alpha of entry -1 and
// writes the field before its alpha table (the thickness, made 0; the
// sanitizers report the index). So gd gets the GIF with the flags of
// those extensions cleared, and the colour is named afterwards, the
// previous entry first. The blocks are walked as gd walks them: the
// screen and its colour table, then extensions (a label, data blocks up
// to an empty one) and bytes that gd skips, up to the first image. gd
// reads the first block of a control extension into a buffer whose first
// four bytes start as 0, whatever of the block the data holds.
int TakeTransparency(std::string& gif) {
    if (gif.size() < 13) return -1;
    size_t at = 13;
    if (gif[10] & 0x80) at += size_t(3) << ((gif[10] & 7) + 1);
    int transparent = -1;
    while (at < gif.size() && gif[at] != ',' && gif[at] != ';') {
        if (gif[at++] != '!' || at >= gif.size()) continue;
        bool control = uint8_t(gif[at++]) == 0xf9;
        if (control && at < gif.size()) {
            size_t n = uint8_t(gif[at++]);
            size_t held = std::min(n, gif.size() - at);
            if (held > 0 && (gif[at] & 1)) {
                transparent = held > 3 ? uint8_t(gif[at + 3]) : 0;
                gif[at] = char(gif[at] & ~1);
            }
            at += held;
        }
        while (at < gif.size()) {  // the (other) data blocks
            size_t n = uint8_t(gif[at++]);
            if (n == 0) break;
            at += std::min(n, gif.size() - at);
        }
    }
    return transparent;
}

gdImagePtr ReadGif(FILE* file) {
    std::string gif;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) gif.append(buffer, n);
    if (gif.size() > size_t(INT32_MAX)) return nullptr;
    int transparent = TakeTransparency(gif);
    gdImagePtr im = gdImageCreateFromGifPtr(int(gif.size()), gif.data());
    if (im && transparent >= 0) {
        im->transparent = transparent;
        gdImageColorTransparent(im, transparent);
    }
    return im;
}

// gd's JPEG reader that does not ignore libjpeg's warnings only writes the
// first of them (gd 2.3.3 has its test that would then give no image
// switched off): a damaged file that libjpeg finished in grey comes back
// all the same. A warning during the read gives no image.
gdImagePtr ReadStrictJpeg(FILE* file) {
    uint64_t warned = GdWarnings();
    Image im(gdImageCreateFromJpegEx(file, 0));
    return GdWarnings() == warned ? im.release() : nullptr;
}

using detect::Format;

// gd's TGA reader holds every sample in an int, and an RLE file's bytes in
// another int each, before it makes the image: up to 40 bytes a pixel
// where the others take up to 8.
const Reader Png{{Format::Png, announced::Png, nullptr, 1}, gdImageCreateFromPng, true};
const Reader Jpeg{{Format::Jpeg, announced::Jpeg, &lazy::Jpeg, 1}, gdImageCreateFromJpeg, false};
const Reader StrictJpeg{{Format::Jpeg, announced::Jpeg, &lazy::Jpeg, 1}, ReadStrictJpeg, false};
const Reader Gif{{Format::Gif, announced::Gif, nullptr, 1}, ReadGif, false};
const Reader Bmp{{Format::Bmp, announced::Bmp, nullptr, 1}, gdImageCreateFromBmp, false};
const Reader Webp{{Format::Webp, announced::Webp, &lazy::Webp, 1}, gdImageCreateFromWebp, false};
const Reader Tiff{{Format::Tiff, announced::Tiff, &lazy::Tiff, 1}, tiffalpha::Read, true};
const Reader Gd2{{Format::Gd2, announced::Gd2, nullptr, 1}, gdImageCreateFromGd2, true};
const Reader Gd{{Format::Gd, announced::Gd, nullptr, 1}, gdImageCreateFromGd, true};
const Reader Xpm{{Format::Xpm, announced::Xpm, &lazy::Xpm, 1}, xpm::Read, false};
const Reader Xbm{{Format::Xbm, announced::Xbm, nullptr, 1}, gdImageCreateFromXbm, false};
const Reader Wbmp{{Format::Wbmp, announced::Wbmp, nullptr, 1}, gdImageCreateFromWBMP, false};
const Reader Tga{{Format::Tga, announced::Tga, nullptr, 5}, gdImageCreateFromTga, false};
const Reader Avif{{Format::Avif, announced::Avif, &lazy::Avif, 1}, gdImageCreateFromAvif, false};
const Reader Heif{{Format::Heif, announced::Heif, &lazy::Heif, 1}, gdImageCreateFromHeif, true};

const Reader* ReaderOf(Format format) {
    switch (format) {
        case Format::Png: return &Png;
        case Format::Jpeg: return &Jpeg;
        case Format::Gif: return &Gif;
        case Format::Bmp: return &Bmp;
        case Format::Webp: return &Webp;
        case Format::Tiff: return &Tiff;
        case Format::Gd2: return &Gd2;
        case Format::Gd: return &Gd;
        case Format::Xpm: return &Xpm;
        case Format::Xbm: return &Xbm;
        case Format::Wbmp: return &Wbmp;
        case Format::Tga: return &Tga;
        case Format::Avif: return &Avif;
        case Format::Heif: return &Heif;
        case Format::None: break;
    }
    return nullptr;
}

// What an image keeps of its data, made what gd's functions take. gd keeps
// alpha in 7 bits, but its GD and GD2 readers take all 32 bits of a pixel
// from the file: a pixel whose top bit is set is a negative colour, which
// gd's drawing takes for a special colour (gdStyled, gdTiled, ...). Each
// pixel keeps what gd's own macros read of it. A transparent colour below
// -1 is none, and a palette image's transparent entry lies within the
// palette table, which gdImageColorTransparent indexes with it (gd keeps
// what a file says there). A true-colour image whose pixels have alpha
// saves it when written. The pass over the pixels is made for the readers
// that need it (Reader::pixels).
gdImagePtr Kept(gdImagePtr im, const Reader& reader) {
    if (!im) return nullptr;
    if (im->transparent < -1 || (!gdImageTrueColor(im) && im->transparent >= gdMaxColors))
        im->transparent = -1;
    if (!gdImageTrueColor(im) || !reader.pixels) return im;
    bool alpha = false;
    for (int y = 0; y < gdImageSY(im); ++y)
        for (int x = 0; x < gdImageSX(im); ++x) {
            int& pixel = im->tpixels[y][x];
            pixel &= 0x7fffffff;
            alpha = alpha || gdTrueColorGetAlpha(pixel) != gdAlphaOpaque;
        }
    if (alpha) gdImageSaveAlpha(im, 1);
    return im;
}

// How the data's picture is meant to be shown, as an EXIF orientation
// (exif.h): a JPEG's from its EXIF data, an AVIF's or HEIF's from the
// irot and imir of its primary image; 0 for none.
int Orientation(detect::Format format, FILE* file) {
    if (format == detect::Format::Jpeg) return exif::JpegOrientation(file);
    if (format == detect::Format::Avif || format == detect::Format::Heif)
        return bmff::Read(file).orientation;
    return 0;
}

// The image turned and mirrored as an EXIF orientation says: 2 to 4 in
// place, 5 to 8 into an image of the other shape. gd's JPEG, AVIF and HEIF
// images are true colour.
gdImagePtr Oriented(gdImagePtr im, int orientation) {
    if (!im || orientation < 2 || orientation > 8 || !gdImageTrueColor(im)) return im;
    if (orientation == 2) gdImageFlipHorizontal(im);
    if (orientation == 3) gdImageFlipBoth(im);
    if (orientation == 4) gdImageFlipVertical(im);
    if (orientation <= 4) return im;
    int width = gdImageSX(im), height = gdImageSY(im);
    gdImagePtr turned = gdImageCreateTrueColor(height, width);
    if (turned) {
        // The stored pixel that shows at (x, y).
        bool fromLeft = orientation == 5 || orientation == 6;
        bool fromTop = orientation == 5 || orientation == 8;
        for (int y = 0; y < width; ++y)
            for (int x = 0; x < height; ++x)
                turned->tpixels[y][x] =
                    im->tpixels[fromTop ? x : height - 1 - x][fromLeft ? y : width - 1 - y];
        turned->res_x = im->res_y;
        turned->res_y = im->res_x;
        turned->interlace = im->interlace;
        turned->saveAlphaFlag = im->saveAlphaFlag;
    }
    gdImageDestroy(im);
    return turned;
}

// Says, while KORVID_EXPLAIN is set, why the data gives no image: a file
// as its argument, a string as "the string".
void Explain(Reply& c, const Source& data, const std::string& reason) {
    if (data.bytes) c.remark(0, "the string " + reason);
    else c.remark(1, reason);
}

// Why data with this header must not reach gd's reader, or "".
std::string Refusal(const announced::Header& header, const Source& data, const Guard& guard) {
    std::string name = detect::Name(guard.format);
    if (header.wrong) return "holds " + name + " data " + header.wrong;
    if (data.size < header.least)
        return "holds " + name + " data whose header announces " + budget::Area(header.width, header.height) +
               ", which take at least " + std::to_string(header.least) + " bytes, more than its " +
               std::to_string(data.size);
    if (guard.weight && !budget::Within(header.width, header.height, guard.weight))
        return "holds " + name + " data of " + budget::Area(header.width, header.height) +
               (guard.weight > 1 ? ", which gd reads at the cost of " + std::to_string(guard.weight) +
                                       " times as many,"
                                 : ",") +
               " more than " + budget::Named();
    if (guard.weight && !budget::Within(header.partWidth, header.partHeight))
        return "holds " + name + " data of which a part is an image of " +
               budget::Area(header.partWidth, header.partHeight) + ", more than " + budget::Named();
    return "";
}

// The format of the data, from its first bytes; the file is rewound.
detect::Format FormatOf(const Source& data) {
    if (!data.file) return detect::Format::None;
    unsigned char head[detect::HeadSize];
    size_t n = fread(head, 1, sizeof head, data.file.get());
    rewind(data.file.get());
    return detect::Detect(head, n, data.size);
}

// The reader of the data's format, found from its first bytes; none (and
// why) when there is none.
const Reader* Detected(Reply& c, const Source& data) {
    if (!data.file) return Unopened(c, data), nullptr;
    const Reader* reader = ReaderOf(FormatOf(data));
    if (!reader) Explain(c, data, "holds data of no format that korvid reads");
    return reader;
}

// A reader of one format: file in, handle or the empty result out. A
// missing or damaged file, or one that does not hold what its header
// announces, is no error to the program.
template <typename Of>
int ReadFormat(Of c, const Reader& reader) {
    Source data = c.template read<1>();
    return c.created(Kept(Guarded(c, data, reader.guard, reader.read), reader));
}


// A reader of every format: the format from the first bytes, a JPEG, AVIF
// or HEIF picture turned the way it is meant to be shown unless turn is 0.
int ReadAny(Reply& c, const Source& data, bool turn) {
    const Reader* reader = Detected(c, data);
    if (!reader) return c.created(nullptr);
    int orientation = turn ? Orientation(reader->guard.format, data.file.get()) : 0;
    gdImagePtr im = Guarded(c, data, reader->guard, reader->read);
    return c.created(Kept(Oriented(im, orientation), *reader));
}

}  // namespace

int ShownOrientation(const Source& data) { return Orientation(FormatOf(data), data.file.get()); }

int Information(Reply& c, const Source& data) {
    const Reader* reader = Detected(c, data);
    if (!reader) return c.empty();
    announced::Header header = reader->guard.header(data.file.get());
    Guard unbudgeted = reader->guard;
    unbudgeted.weight = 0;
    std::string why = Refusal(header, data, unbudgeted);
    std::string name = detect::Name(reader->guard.format);
    if (why.empty() && (header.width == 0 || header.height == 0))
        why = "holds " + name + " data whose header gives no size";
    if (!why.empty()) {
        Explain(c, data, why);
        return c.empty();
    }
    return c.text(name + " " + std::to_string(header.width) + " " + std::to_string(header.height));
}

bool Admitted(Reply& c, const Source& data, const Guard& guard) {
    if (!data.file) return Unopened(c, data), false;
    std::string why = Refusal(guard.header(data.file.get()), data, guard);
    if (!why.empty()) Explain(c, data, why);
    return why.empty();
}

gdImagePtr Explained(Reply& c, gdImagePtr im, const Source& data, const Guard& guard) {
    if (im) return im;
    std::string name = detect::Name(guard.format);
    if (guard.library && !guard.library->available())
        Explain(c, data, "holds no image: " + name + " needs " + guard.library->problem());
    else
        Explain(c, data, "holds no " + name + " image that gd can read");
    return nullptr;
}

gdImagePtr Unopened(Reply& c, const Source& data) {
    Explain(c, data, data.problem);
    return nullptr;
}

// GdImageCreateFromFile(file [, turn]) -> handle or ""
int ImageCreateFromFile(Args<fn::GdImageCreateFromFile> c) {
    Source file = c.read<1>();
    return ReadAny(c, file, c.optional<2>(1));
}
// GdImageCreateFromString(data [, turn]) -> handle or ""
int ImageCreateFromString(Args<fn::GdImageCreateFromString> c) {
    Source data = c.read<1>();
    return ReadAny(c, data, c.optional<2>(1));
}

int ImageCreateFromGif(Args<fn::GdImageCreateFromGif> c) { return ReadFormat(c, Gif); }
int ImageCreateFromBmp(Args<fn::GdImageCreateFromBmp> c) { return ReadFormat(c, Bmp); }
int ImageCreateFromTga(Args<fn::GdImageCreateFromTga> c) { return ReadFormat(c, Tga); }
int ImageCreateFromWebp(Args<fn::GdImageCreateFromWebp> c) { return ReadFormat(c, Webp); }
int ImageCreateFromTiff(Args<fn::GdImageCreateFromTiff> c) { return ReadFormat(c, Tiff); }
int ImageCreateFromXpm(Args<fn::GdImageCreateFromXpm> c) { return ReadFormat(c, Xpm); }
int ImageCreateFromAvif(Args<fn::GdImageCreateFromAvif> c) { return ReadFormat(c, Avif); }
int ImageCreateFromHeif(Args<fn::GdImageCreateFromHeif> c) { return ReadFormat(c, Heif); }

// GdImageCreateFromJpegEx(file, ignoreWarnings) -> handle or ""
int ImageCreateFromJpegEx(Args<fn::GdImageCreateFromJpegEx> c) {
    Source file = c.read<1>();
    const Reader& reader = c.read<2>() ? Jpeg : StrictJpeg;
    return c.created(Kept(Guarded(c, file, reader.guard, reader.read), reader));
}
