// Commands for the tests of the readers of every format (tests/e2e/reading.cases):
//
//   fixture FORMAT SCENE FILE   a fixture written by gd's own writer: FORMAT
//                               png jpeg gif bmp bmp-rle webp webp-lossless
//                               tiff gd gd2 wbmp xbm avif avif-lossless
//                               heif heif-lossless; SCENE palette,
//                               truecolour or alpha (17 x 11), large
//                               (4100 x 4100, white with a black diagonal
//                               and a red dot, true colour for WebP), or
//                               WIDTHxHEIGHT (the same at that size)
//   exif-jpeg N ORDER FILE      a JPEG of an asymmetric scene with an APP1
//                               EXIF segment whose orientation tag is N (0:
//                               no segment), in byte order II or MM
//   read-same FORMAT FILE PNG [N]
//                               reads FILE with gd's reader of FORMAT (png
//                               jpeg gif bmp tga webp tiff gd gd2 xbm wbmp
//                               avif heif),
//                               turned by hand as EXIF orientation N says,
//                               and compares it with the image in PNG (what
//                               korvid read and wrote): "same" or the
//                               first difference
//   near A B MOST MEAN          whether two image files (any that ReadAsItIs
//                               reads) show the same picture within MOST in
//                               each channel of every pixel (alpha in gd's 7
//                               bits) and MEAN on average over the colour
//                               channels: "WxH alike" or how they differ;
//                               for pictures of two decoders
//   read-agree LIST             LIST has lines "FORMAT FILE PNG" or "FORMAT
//                               FILE none", korvid's result for each FILE;
//                               each must be what gd's reader of FORMAT
//                               gives: the count of files, empty and images
#include "gdtool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CloseFile {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, CloseFile>;
struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

constexpr int Width = 17, Height = 11;

gdImagePtr PaletteScene() {
    gdImagePtr im = gdImageCreate(Width, Height);
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int red = gdImageColorAllocate(im, 220, 20, 20);
    int green = gdImageColorAllocate(im, 10, 160, 40);
    int blue = gdImageColorAllocate(im, 30, 60, 250);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    gdImageFilledRectangle(im, 0, 0, Width - 1, Height - 1, white);
    gdImageFilledRectangle(im, 1, 1, 6, 4, red);
    gdImageLine(im, 0, Height - 1, Width - 1, 2, black);
    gdImageArc(im, 12, 6, 8, 6, 0, 360, green);
    gdImageFilledRectangle(im, 13, 8, 16, 10, blue);
    SetTransparent(im, white);
    return im;
}

gdImagePtr TrueColourScene(bool alpha) {
    gdImagePtr im = gdImageCreateTrueColor(Width, Height);
    gdImageAlphaBlending(im, 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            gdImageSetPixel(im, x, y,
                            gdTrueColorAlpha(x * 15, y * 23, (x * y * 7) & 255,
                                             alpha ? (x * 7 + y * 3) % 128 : 0));
    gdImageSaveAlpha(im, alpha);
    return im;
}

bool Write(const std::string& format, gdImagePtr im, FILE* f) {
    if (format == "png") gdImagePng(im, f);
    else if (format == "jpeg") gdImageJpeg(im, f, 90);
    else if (format == "gif") gdImageGif(im, f);
    else if (format == "bmp") gdImageBmp(im, f, 0);
    else if (format == "bmp-rle") gdImageBmp(im, f, 1);
    else if (format == "webp") gdImageWebpEx(im, f, 80);
    else if (format == "webp-lossless") gdImageWebpEx(im, f, gdWebpLossless);
    else if (format == "tiff") gdImageTiff(im, f);
    else if (format == "avif") gdImageAvifEx(im, f, 60, 8);
    else if (format == "avif-lossless") gdImageAvifEx(im, f, 100, 8);
    else if (format == "heif") gdImageHeifEx(im, f, 60, GD_HEIF_CODEC_HEVC, GD_HEIF_CHROMA_420);
    else if (format == "heif-lossless") gdImageHeifEx(im, f, 200, GD_HEIF_CODEC_HEVC, GD_HEIF_CHROMA_444);
    else if (format == "gd") gdImageGd(im, f);
    else if (format == "gd2") gdImageGd2(im, f, 0, GD2_FMT_COMPRESSED);
    else if (format == "wbmp") gdImageWBMP(im, 1, f);
    else if (format == "xbm") {
        gdIOCtx* out = gdNewFileCtx(f);
        gdImageXbmCtx(im, const_cast<char*>("fixture"), 1, out);
        out->gd_free(out);
    } else return false;
    return true;
}

// White with a black diagonal and a red dot at the top right: large, just
// over 16 megapixels (4100 x 4100), or of any size. Three colours: gd
// writes a palette image of two as a 1-bit TIFF that its reader reads
// back all white.
gdImagePtr PlainScene(bool trueColour, int width, int height) {
    gdImagePtr im = trueColour ? gdImageCreateTrueColor(width, height) : gdImageCreate(width, height);
    if (!im) return nullptr;
    int white = gdImageColorAllocate(im, 255, 255, 255), black = gdImageColorAllocate(im, 0, 0, 0);
    gdImageFilledRectangle(im, 0, 0, width - 1, height - 1, white);
    gdImageLine(im, 0, 0, width - 1, height - 1, black);
    gdImageSetPixel(im, width - 1, 0, gdImageColorAllocate(im, 255, 0, 0));
    return im;
}

int WriteFixture(int argc, char** argv) {
    if (argc != 3) return 2;
    std::string format = argv[0], scene = argv[1];
    bool webp = format.compare(0, 4, "webp") == 0;  // gd writes WebP of true colour only
    int width = 0, height = 0;
    bool sized = sscanf(scene.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
    Image im(scene == "palette"      ? PaletteScene()
             : scene == "truecolour" ? TrueColourScene(false)
             : scene == "alpha"      ? TrueColourScene(true)
             : scene == "large"      ? PlainScene(webp, 4100, 4100)
             : sized                 ? PlainScene(webp, width, height)
                                     : nullptr);
    File out(fopen(argv[2], "wb"));
    if (!im || !out || !Write(argv[0], im.get(), out.get())) return 2;
    return 0;
}

// gd's GIF reader, but for one step: gd names a control extension's
// transparent colour on its new image with gdImageColorTransparent, which
// resets the alpha of entry -1 (the sanitizers stop at the index). Here gd
// reads the GIF with the transparency flags of the extensions before the
// first image cleared, as gd's DoExtension reads them (the last one set
// wins; the first data block read into a buffer that starts as zeros),
// and the colour is set afterwards with SetTransparent.
gdImagePtr ReadGif(FILE* in) {
    std::vector<unsigned char> gif;
    for (int c; (c = getc(in)) != EOF;) gif.push_back((unsigned char)c);
    size_t n = gif.size(), i = 13;
    int transparent = -1;
    if (n >= 13 && (gif[10] & 0x80)) i += 3 * (size_t(2) << (gif[10] & 7));
    for (; n >= 13 && i < n;) {
        unsigned char c = gif[i++];
        if (c == ',' || c == ';') break;
        if (c != '!' || i >= n) continue;
        unsigned char label = gif[i++];
        bool first = label == 0xf9;
        while (i < n) {
            size_t count = gif[i++];
            if (first) {
                first = false;
                unsigned char buf[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < 4 && k < count && i + k < n; ++k) buf[k] = gif[i + k];
                if (buf[0] & 1) transparent = buf[3];
                if (count > 0 && i < n) gif[i] &= 0xfe;
                i += count < n - i ? count : n - i;
                continue;  // gd reads data blocks after the first whatever its size
            }
            if (count == 0) break;
            i += count < n - i ? count : n - i;
        }
    }
    gdImagePtr im = gdImageCreateFromGifPtr(int(n), gif.data());
    if (im && transparent >= 0) SetTransparent(im, transparent);
    return im;
}

// gd's own reader of a format, by file.
gdImagePtr ReadAs(const std::string& format, const char* path) {
    File f(fopen(path, "rb"));
    if (!f) return nullptr;
    FILE* in = f.get();
    if (format == "png") return gdImageCreateFromPng(in);
    if (format == "jpeg") return gdImageCreateFromJpeg(in);
    if (format == "gif") return ReadGif(in);
    if (format == "bmp") return gdImageCreateFromBmp(in);
    if (format == "tga") return gdImageCreateFromTga(in);
    if (format == "webp") return gdImageCreateFromWebp(in);
    if (format == "tiff") return gdImageCreateFromTiff(in);
    if (format == "avif") return gdImageCreateFromAvif(in);
    if (format == "heif") return gdImageCreateFromHeif(in);
    if (format == "gd") return gdImageCreateFromGd(in);
    if (format == "gd2") return gdImageCreateFromGd2(in);
    if (format == "xbm") return gdImageCreateFromXbm(in);
    if (format == "wbmp") return gdImageCreateFromWBMP(in);
    fprintf(stderr, "gdtool: no reader %s\n", format.c_str());
    exit(2);
}

// An asymmetric scene: a quadrant of each colour, a white bar along the
// top of the top left one and a black one down its left side.
gdImagePtr Asymmetric() {
    const int w = 24, h = 14;
    gdImagePtr im = gdImageCreateTrueColor(w, h);
    gdImageFilledRectangle(im, 0, 0, w / 2 - 1, h / 2 - 1, gdTrueColor(230, 30, 30));
    gdImageFilledRectangle(im, w / 2, 0, w - 1, h / 2 - 1, gdTrueColor(30, 200, 30));
    gdImageFilledRectangle(im, 0, h / 2, w / 2 - 1, h - 1, gdTrueColor(30, 30, 230));
    gdImageFilledRectangle(im, w / 2, h / 2, w - 1, h - 1, gdTrueColor(240, 240, 20));
    gdImageFilledRectangle(im, 0, 0, w / 2 - 1, 1, gdTrueColor(255, 255, 255));
    gdImageFilledRectangle(im, 0, 0, 1, h / 2 - 1, gdTrueColor(0, 0, 0));
    return im;
}

// "Exif\0\0", a TIFF header, IFD0 of one entry: orientation (a SHORT).
std::string ExifPayload(int orientation, bool little) {
    std::string out("Exif\0\0", 6);
    auto word = [&](unsigned v) {
        out += char(little ? v & 0xff : v >> 8);
        out += char(little ? v >> 8 : v & 0xff);
    };
    out += little ? "II" : "MM";
    word(42), word(little ? 8 : 0), word(little ? 0 : 8);  // IFD0 at offset 8
    word(1);                                                // one entry
    word(0x0112), word(3), word(little ? 1 : 0), word(little ? 0 : 1);
    word(unsigned(orientation)), word(0);
    word(0), word(0);  // no next IFD
    return out;
}

int ExifJpeg(int argc, char** argv) {
    if (argc != 3) return 2;
    int orientation = atoi(argv[0]);
    bool little = strcmp(argv[1], "II") == 0;
    Image im(Asymmetric());
    int size = 0;
    std::unique_ptr<void, void (*)(void*)> data(gdImageJpegPtr(im.get(), &size, 95), gdFree);
    if (!data || size < 2) return 2;
    std::string jpeg(static_cast<const char*>(data.get()), size_t(size));
    if (orientation) {
        std::string payload = ExifPayload(orientation, little);
        size_t length = payload.size() + 2;
        std::string app1 = {'\xff', '\xe1', char(length >> 8), char(length & 0xff)};
        jpeg.insert(2, app1 + payload);  // right after SOI
    }
    File out(fopen(argv[2], "wb"));
    return out && fwrite(jpeg.data(), 1, jpeg.size(), out.get()) == jpeg.size() ? 0 : 2;
}

// The image turned by hand as EXIF orientation n says: where each stored
// pixel shows.
gdImagePtr Turned(gdImagePtr im, int n) {
    int w = gdImageSX(im), h = gdImageSY(im);
    bool across = n >= 5;
    gdImagePtr out = gdImageCreateTrueColor(across ? h : w, across ? w : h);
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            int x = sx, y = sy;
            switch (n) {
                case 2: x = w - 1 - sx; break;
                case 3: x = w - 1 - sx, y = h - 1 - sy; break;
                case 4: y = h - 1 - sy; break;
                case 5: x = sy, y = sx; break;
                case 6: x = h - 1 - sy, y = sx; break;
                case 7: x = h - 1 - sy, y = w - 1 - sx; break;
                case 8: x = sy, y = w - 1 - sx; break;
            }
            out->tpixels[y][x] = gdImageGetTrueColorPixel(im, sx, sy);
        }
    return out;
}

// A pixel's colour with its alpha, whatever the kind of image.
int Rgba(gdImagePtr im, int colour) {
    if (gdImageTrueColor(im)) return colour;
    return gdTrueColorAlpha(im->red[colour], im->green[colour], im->blue[colour], im->alpha[colour]);
}

// "" when the images hold the same: kind, size, transparent colour and
// every pixel's colour and alpha; else the first difference.
std::string Difference(gdImagePtr want, gdImagePtr got) {
    char text[200];
    if (gdImageTrueColor(want) != gdImageTrueColor(got))
        return gdImageTrueColor(want) ? "want true colour, got a palette image"
                                      : "want a palette image, got true colour";
    if (gdImageSX(want) != gdImageSX(got) || gdImageSY(want) != gdImageSY(got)) {
        snprintf(text, sizeof text, "want %dx%d, got %dx%d", gdImageSX(want), gdImageSY(want),
                 gdImageSX(got), gdImageSY(got));
        return text;
    }
    int wt = gdImageGetTransparent(want), gt = gdImageGetTransparent(got);
    if ((wt < 0) != (gt < 0) || (wt >= 0 && Rgba(want, wt) != Rgba(got, gt))) {
        snprintf(text, sizeof text, "want transparent %d, got %d", wt, gt);
        return text;
    }
    for (int y = 0; y < gdImageSY(want); ++y)
        for (int x = 0; x < gdImageSX(want); ++x) {
            int a = Rgba(want, gdImageGetPixel(want, x, y)), b = Rgba(got, gdImageGetPixel(got, x, y));
            if (a != b) {
                snprintf(text, sizeof text, "at %d,%d want %08x, got %08x", x, y, unsigned(a),
                         unsigned(b));
                return text;
            }
        }
    return "";
}

gdImagePtr ReadPng(const char* path) {
    File f(fopen(path, "rb"));
    return f ? gdImageCreateFromPng(f.get()) : nullptr;
}

int Same(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    Image want(ReadAs(argv[0], argv[1]));
    Image got(ReadPng(argv[2]));
    if (!want || !got) {
        printf("%s: %s\n", argv[1], !want ? "gd reads no image" : "no image from korvid");
        return 1;
    }
    int orientation = argc == 4 ? atoi(argv[3]) : 1;
    if (orientation > 1) want.reset(Turned(want.get(), orientation));
    std::string difference = Difference(want.get(), got.get());
    printf("%s\n", difference.empty() ? "same" : (std::string(argv[1]) + ": " + difference).c_str());
    return difference.empty() ? 0 : 1;
}

int Agree(int argc, char** argv) {
    if (argc != 1) return 2;
    std::ifstream list(argv[0]);
    int files = 0, empty = 0, images = 0, disagree = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string format, file, result;
        if (!(words >> format >> file >> result)) continue;
        ++files;
        Image want(ReadAs(format, file.c_str()));
        Image got(result == "none" ? nullptr : ReadPng(result.c_str()));
        std::string difference;
        if (!want && got) difference = "gd reads no image, korvid gives one";
        else if (want && result == "none") difference = "gd reads an image, korvid gives none";
        else if (want && !got) difference = "korvid's image is no PNG";
        else if (want) difference = Difference(want.get(), got.get());
        if (!difference.empty()) {
            ++disagree;
            printf("%s: %s\n", file.c_str(), difference.c_str());
        }
        (want ? images : empty) += 1;
    }
    if (disagree)
        printf("%d files: gd and korvid disagree on %d\n", files, disagree);
    else
        printf("%d files: gd and korvid agree (%d empty, %d images)\n", files, empty, images);
    return disagree ? 1 : 0;
}

int Near(int argc, char** argv) {
    if (argc != 4) return 2;
    Image a(ReadAsItIs(argv[0])), b(ReadAsItIs(argv[1]));
    if (!a || !b) {
        printf("%s: no image\n", a ? argv[1] : argv[0]);
        return 1;
    }
    int w = gdImageSX(a.get()), h = gdImageSY(a.get());
    if (w != gdImageSX(b.get()) || h != gdImageSY(b.get())) {
        printf("%dx%d against %dx%d\n", w, h, gdImageSX(b.get()), gdImageSY(b.get()));
        return 1;
    }
    int most = 0;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int p = gdImageGetTrueColorPixel(a.get(), x, y), q = gdImageGetTrueColorPixel(b.get(), x, y);
            int d[4] = {gdTrueColorGetRed(p) - gdTrueColorGetRed(q),
                        gdTrueColorGetGreen(p) - gdTrueColorGetGreen(q),
                        gdTrueColorGetBlue(p) - gdTrueColorGetBlue(q),
                        gdTrueColorGetAlpha(p) - gdTrueColorGetAlpha(q)};
            for (int i = 0; i < 4; ++i) {
                most = std::max(most, std::abs(d[i]));
                if (i < 3) sum += std::abs(d[i]);
            }
        }
    double mean = sum / (3.0 * w * h);
    if (most <= atoi(argv[2]) && mean <= atof(argv[3])) {
        printf("%dx%d alike\n", w, h);
        return 0;
    }
    printf("%dx%d differ: most %d, mean %.2f\n", w, h, most, mean);
    return 1;
}

Command fixture("fixture", "fixture FORMAT SCENE FILE", WriteFixture);
Command exifJpeg("exif-jpeg", "exif-jpeg ORIENTATION II|MM FILE", ExifJpeg);
Command same("read-same", "read-same FORMAT FILE PNG [ORIENTATION]", Same);
Command agree("read-agree", "read-agree LIST", Agree);
Command near("near", "near A B MOST MEAN", Near);

}  // namespace
