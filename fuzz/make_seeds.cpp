// Writes the seed corpus of the reader targets: small valid files of every
// format the package reads, made with gd itself (TGA and XPM, which gd does
// not write, and the EXIF segments by hand).
//
//   make_seeds DIR   -> DIR/png/*.png, DIR/jpeg/*.jpg, DIR/gd/*.gd,
//                       DIR/gd2/*.gd2, DIR/xbm/*.xbm, DIR/wbmp/*.wbmp,
//                       DIR/gif, DIR/bmp, DIR/tga, DIR/webp, DIR/tiff, DIR/xpm,
//                       DIR/all (every file above), DIR/exif (inputs of
//                       fuzz_exif: APP1 payloads and JPEGs with EXIF)
#include <gd.h>
#include <gdfonts.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Root;

gdImagePtr Scene(bool trueColour, int w, int h) {
    gdImagePtr im = trueColour ? gdImageCreateTrueColor(w, h) : gdImageCreate(w, h);
    if (!im) {
        fprintf(stderr, "make_seeds: no image %dx%d\n", w, h);
        exit(1);
    }
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 255, 0, 0);
    int blue = gdImageColorAllocateAlpha(im, 0, 0, 255, 64);
    gdImageFilledRectangle(im, 0, 0, w - 1, h - 1, white);
    gdImageLine(im, 0, 0, w - 1, h - 1, black);
    gdImageFilledRectangle(im, 1, 1, w / 2, h / 3, red);
    gdImageArc(im, w / 2, h / 2, w / 2, h / 2, 0, 360, blue);
    gdImageString(im, gdFontGetSmall(), 1, 1, (unsigned char*)"K", black);
    if (!trueColour) {
        // gd resets the alpha of the previous transparent entry, -1 here:
        // name the new one first.
        im->transparent = white;
        gdImageColorTransparent(im, white);
    }
    return im;
}

void SaveBytes(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::string path = Root + "/" + dir;
    mkdir(path.c_str(), 0777);
    path += "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0) {
        perror(path.c_str());
        exit(1);
    }
}

// What write writes, in DIR/dir/name and in DIR/all/name.
template <typename Write>
void Save(const char* dir, const char* name, Write write) {
    char* data = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&data, &size);
    if (!memory) {
        perror("open_memstream");
        exit(1);
    }
    write(memory);
    fclose(memory);
    std::string bytes(data, size);
    free(data);
    SaveBytes(dir, name, bytes);
    SaveBytes("all", name, bytes);
}

// A TGA file, 24 bits from the bottom or 32 with alpha from the top, or
// RLE (a run packet, then a raw packet).
std::string Tga(int kind, int bits) {
    const int w = 6, h = 3, bytes = bits / 8;
    std::string out = {0, 0, char(kind), 0, 0, 0, 0, 0, 0, 0, 0, 0, char(w), 0, char(h), 0,
                       char(bits), char(bits == 32 ? 0x28 : 0)};
    std::string pixel;
    for (int i = 0; i < bytes; ++i) pixel += char(40 * i + 7);
    if (kind == 2) {
        for (int i = 0; i < w * h; ++i) out += pixel;
        return out;
    }
    out += char(0x80 | 9) + pixel;  // 10 pixels of one colour
    out += char(7);                 // then 8 raw ones
    for (int i = 0; i < 8; ++i) out += pixel;
    return out;
}

// An APP1 payload with the orientation in IFD0, among other entries.
std::string ExifPayload(int orientation, bool little) {
    std::string out("Exif\0\0", 6);
    auto word = [&](unsigned v) {
        out += char(little ? v & 0xff : v >> 8);
        out += char(little ? v >> 8 : v & 0xff);
    };
    out += little ? "II" : "MM";
    word(42), word(little ? 8 : 0), word(little ? 0 : 8);
    word(2);
    word(0x010f), word(2), word(little ? 4 : 0), word(little ? 0 : 4), word(0), word(0);
    word(0x0112), word(3), word(little ? 1 : 0), word(little ? 0 : 1), word(unsigned(orientation)),
        word(0);
    word(0), word(0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    Root = argv[1];
    mkdir(Root.c_str(), 0777);

    gdImagePtr pal = Scene(false, 13, 9);
    gdImagePtr tc = Scene(true, 11, 7);
    gdImagePtr wide = Scene(false, 70, 3);

    Save("png", "palette.png", [&](FILE* f) { gdImagePng(pal, f); });
    Save("png", "truecolour.png", [&](FILE* f) {
        gdImageSaveAlpha(tc, 1);
        gdImagePng(tc, f);
    });
    Save("png", "interlaced.png", [&](FILE* f) {
        gdImageInterlace(wide, 1);
        gdImagePng(wide, f);
        gdImageInterlace(wide, 0);
    });
    Save("jpeg", "truecolour.jpg", [&](FILE* f) { gdImageJpeg(tc, f, 75); });
    Save("jpeg", "progressive.jpg", [&](FILE* f) {
        gdImageInterlace(pal, 1);
        gdImageJpeg(pal, f, 30);
        gdImageInterlace(pal, 0);
    });
    Save("gd", "palette.gd", [&](FILE* f) { gdImageGd(pal, f); });
    Save("gd", "truecolour.gd", [&](FILE* f) { gdImageGd(tc, f); });
    Save("gd2", "raw.gd2", [&](FILE* f) { gdImageGd2(pal, f, 0, GD2_FMT_RAW); });
    Save("gd2", "compressed.gd2", [&](FILE* f) { gdImageGd2(wide, f, 16, GD2_FMT_COMPRESSED); });
    Save("gd2", "truecolour.gd2", [&](FILE* f) { gdImageGd2(tc, f, 0, GD2_FMT_COMPRESSED); });
    Save("gd2", "truecolour_raw.gd2", [&](FILE* f) { gdImageGd2(tc, f, 0, GD2_FMT_RAW); });
    Save("wbmp", "palette.wbmp", [&](FILE* f) { gdImageWBMP(pal, 1, f); });
    Save("wbmp", "wide.wbmp", [&](FILE* f) { gdImageWBMP(wide, 1, f); });
    Save("xbm", "palette.xbm", [&](FILE* f) {
        gdIOCtx* out = gdNewFileCtx(f);
        gdImageXbmCtx(pal, (char*)"seed.xbm", 1, out);
        out->gd_free(out);
    });
    Save("xbm", "wide.xbm", [&](FILE* f) {
        gdIOCtx* out = gdNewFileCtx(f);
        gdImageXbmCtx(wide, (char*)"wide", 1, out);
        out->gd_free(out);
    });

    // XPM, which gd does not write: every form of colour, two characters a
    // pixel; XPM 2.
    Save("xpm", "colours.xpm", [&](FILE* f) {
        fputs("/* XPM */\nstatic char *seed[] = {\n/* columns rows colors chars */\n"
              "\"4 3 5 2\",\n\"aa c None\",\n\"bb c #F80\",\n\"cc c #12AB7F s x\",\n"
              "\"dd c #7FF800801\",\n\"ee m black c DarkSeaGreen\",\n"
              "\"aabbccdd\",\n\"eeddccbb\",\n\"aaeeaaee\"\n};\n", f);
    });
    Save("xpm", "two.xpm", [&](FILE* f) { fputs("! XPM2\n3 1 2 1\na c #FF0000\nb c blue\naba\n", f); });

    Save("gif", "palette.gif", [&](FILE* f) { gdImageGif(pal, f); });
    Save("gif", "wide.gif", [&](FILE* f) { gdImageGif(wide, f); });
    Save("bmp", "palette.bmp", [&](FILE* f) { gdImageBmp(pal, f, 0); });
    Save("bmp", "rle.bmp", [&](FILE* f) { gdImageBmp(wide, f, 1); });
    Save("bmp", "truecolour.bmp", [&](FILE* f) { gdImageBmp(tc, f, 0); });
    Save("webp", "lossless.webp", [&](FILE* f) { gdImageWebpEx(tc, f, gdWebpLossless); });
    Save("webp", "lossy.webp", [&](FILE* f) { gdImageWebpEx(tc, f, 60); });
    Save("tiff", "truecolour.tiff", [&](FILE* f) { gdImageTiff(tc, f); });
    Save("tiff", "palette.tiff", [&](FILE* f) { gdImageTiff(pal, f); });
    const std::vector<std::pair<const char*, std::string>> tgas = {
        {"bottom.tga", Tga(2, 24)}, {"top.tga", Tga(2, 32)}, {"rle.tga", Tga(10, 24)}};
    for (const auto& tga : tgas) {
        SaveBytes("tga", tga.first, tga.second);
        SaveBytes("all", tga.first, tga.second);
    }

    // fuzz_exif: an even first byte, then a payload; an odd one, then a JPEG.
    int size = 0;
    void* jpeg = gdImageJpegPtr(tc, &size, 75);
    std::string plain(static_cast<char*>(jpeg), size_t(size));
    gdFree(jpeg);
    for (int o = 1; o <= 8; ++o) {
        std::string payload = ExifPayload(o, o % 2 == 0);
        std::string app1 = {'\xff', '\xe1', char((payload.size() + 2) >> 8),
                            char((payload.size() + 2) & 0xff)};
        std::string photo = plain.substr(0, 2) + app1 + payload + plain.substr(2);
        SaveBytes("exif", "payload" + std::to_string(o), std::string(1, '\0') + payload);
        SaveBytes("exif", "jpeg" + std::to_string(o), std::string(1, '\1') + photo);
        SaveBytes("all", "exif" + std::to_string(o) + ".jpg", photo);
    }

    gdImageDestroy(pal);
    gdImageDestroy(tc);
    gdImageDestroy(wide);
    return 0;
}
