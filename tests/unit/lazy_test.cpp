// The formats whose libraries are loaded on first use (lazy/): AVIF, HEIF
// and XPM read and written by gd through the forwarders, judged by each
// library's own tools (heif-convert, avifdec) or ImageMagick, and font
// names found through fontconfig. Under a preloaded dlopen that refuses
// them (tests/nolibs.c, the WithoutLibraries tests), each fails cleanly.
#include <gd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lazy.h"
#include "owned.h"

namespace {

std::string Fixture(const char* name) { return std::string(KORVID_FIXTURES "/") + name; }

std::vector<char> Contents(const std::string& file) {
    std::vector<char> bytes;
    if (FILE* f = fopen(file.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    return bytes;
}

// A directory of its own for what the tools write.
class Scratch {
public:
    Scratch() {
        char name[] = "/tmp/korvid-lazy-XXXXXX";
        dir_ = mkdtemp(name) ? name : "";
    }
    ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string operator/(const char* name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// The PNG that a command line writes to OUT (in the scratch directory).
Image Decoded(const Scratch& scratch, const std::string& command) {
    std::string out = scratch / "out.png";
    std::string line = command + " '" + out + "' >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) return nullptr;
    std::vector<char> png = Contents(out);
    return Image(png.empty() ? nullptr : gdImageCreateFromPngPtr(png.size(), png.data()));
}

// What a tool reads of the bytes of a file gd wrote.
Image ReadBack(const Scratch& scratch, const Bytes& data, int size, const char* file,
               const char* tool) {
    std::string path = scratch / file;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    fwrite(data.get(), 1, size, f);
    fclose(f);
    return Decoded(scratch, std::string(tool) + " '" + path + "'");
}

Image FromData(gdImagePtr (*read)(int, void*), const std::vector<char>& data) {
    return Image(read(static_cast<int>(data.size()), const_cast<char*>(data.data())));
}

// The largest difference of a channel (alpha in gd's 7 bits) and the mean
// difference of the colour channels, of two pictures of one size.
struct Difference {
    int most = 0;
    double mean = 0;
};

Difference Compare(gdImagePtr a, gdImagePtr b) {
    Difference d;
    long sum = 0;
    int w = gdImageSX(a), h = gdImageSY(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int p = gdImageGetTrueColorPixel(a, x, y), q = gdImageGetTrueColorPixel(b, x, y);
            int channels[] = {gdTrueColorGetRed(p) - gdTrueColorGetRed(q),
                              gdTrueColorGetGreen(p) - gdTrueColorGetGreen(q),
                              gdTrueColorGetBlue(p) - gdTrueColorGetBlue(q),
                              gdTrueColorGetAlpha(p) - gdTrueColorGetAlpha(q)};
            for (int i = 0; i < 4; ++i) {
                int v = abs(channels[i]);
                if (v > d.most) d.most = v;
                if (i < 3) sum += v;
            }
        }
    d.mean = w && h ? static_cast<double>(sum) / (3.0 * w * h) : 0;
    return d;
}

void ExpectAlike(gdImagePtr want, gdImagePtr got, int most, double mean, const std::string& what) {
    ASSERT_NE(want, nullptr) << what;
    ASSERT_NE(got, nullptr) << what;
    ASSERT_EQ(gdImageSX(got), gdImageSX(want)) << what;
    ASSERT_EQ(gdImageSY(got), gdImageSY(want)) << what;
    Difference d = Compare(want, got);
    EXPECT_LE(d.most, most) << what;
    EXPECT_LE(d.mean, mean) << what;
}

// A true-colour picture whose colours change along both axes and across
// each row, so that rows read at the wrong offset show.
Image Picture(int w, int h) {
    Image im(gdImageCreateTrueColor(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            gdImageSetPixel(im.get(), x, y,
                            gdTrueColor(x * 255 / (w - 1), y * 255 / (h - 1), (x + 3 * y) * 9 % 256));
    return im;
}

#ifndef KORVID_SYSTEM_GD
// The bundled gd reads each picture as libheif's own decoder does, at
// every width (its rows are laid out for gd: a width under 64 pixels or
// not a multiple of 4 came out sheared), and at 10 bits.
TEST(Lazy, HeifPicturesReadAsHeifConvertReadsThem) {
    if (!lazy::Heif.available()) GTEST_SKIP() << "libheif refused";
    Scratch scratch;
    for (const char* name : {"photo.heic", "odd.heic", "deep.heic"}) {
        Image want = Decoded(scratch, "heif-convert '" + Fixture(name) + "'");
        Image got = FromData(gdImageCreateFromHeifPtr, Contents(Fixture(name)));
        ExpectAlike(want.get(), got.get(), 2, 1, name);
    }
}

// And writes what heif-convert reads back, at every width.
TEST(Lazy, HeifWrittenByGdReadsBackWithHeifConvert) {
    if (!lazy::Heif.available()) GTEST_SKIP() << "libheif refused";
    Scratch scratch;
    for (int width : {7, 40, 61, 64, 130}) {
        Image im = Picture(width, 23);
        int size = 0;
        Bytes data(gdImageHeifPtrEx(im.get(), &size, 90, GD_HEIF_CODEC_HEVC, GD_HEIF_CHROMA_444));
        ASSERT_NE(data, nullptr) << width;
        Image back = ReadBack(scratch, data, size, "gd.heic", "heif-convert");
        ExpectAlike(im.get(), back.get(), 48, 3, "width " + std::to_string(width));
    }
}
#endif

// AVIF with alpha and at 10 bits, as libavif's avifdec reads it.
TEST(Lazy, AvifPicturesReadAsAvifdecReadsThem) {
    if (!lazy::Avif.available()) GTEST_SKIP() << "libavif refused";
    Scratch scratch;
    for (const char* name : {"alpha.avif", "deep.avif"}) {
        Image want = Decoded(scratch, "avifdec '" + Fixture(name) + "'");
        Image got = FromData(gdImageCreateFromAvifPtr, Contents(Fixture(name)));
        ExpectAlike(want.get(), got.get(), 2, 1, name);
    }
}

// gd's AVIF reader and writer free what they take (a leak shows in the
// sanitizer build), and the writer's file reads back with avifdec.
TEST(Lazy, AvifWrittenByGdReadsBackWithAvifdec) {
    if (!lazy::Avif.available()) GTEST_SKIP() << "libavif refused";
    Scratch scratch;
    for (int width : {7, 61}) {
        Image im = Picture(width, 23);
        int size = 0;
        Bytes data(gdImageAvifPtrEx(im.get(), &size, 90, 8));
        ASSERT_NE(data, nullptr) << width;
        Image back = ReadBack(scratch, data, size, "gd.avif", "avifdec");
        ExpectAlike(im.get(), back.get(), 48, 3, "width " + std::to_string(width));
        Image again(gdImageCreateFromAvifPtr(size, data.get()));
        ExpectAlike(back.get(), again.get(), 2, 0.5, "read by gd, width " + std::to_string(width));
    }
}

// libXpm reads the file by its name; gd maps its colour names.
TEST(Lazy, XpmReadsAsImageMagickReadsIt) {
    if (!lazy::Xpm.available()) GTEST_SKIP() << "libXpm refused";
    Scratch scratch;
    Image want = Decoded(scratch, "convert '" + Fixture("small.xpm") + "'");
    Image got(gdImageCreateFromXpm(const_cast<char*>(Fixture("small.xpm").c_str())));
    ExpectAlike(want.get(), got.get(), 0, 0, "small.xpm");
}

// With names on, a pattern finds a font; one that fontconfig cannot parse
// gives gd's message (gd alone hands the null pattern on and crashes).
TEST(Lazy, FontconfigNamesFindFonts) {
    if (!lazy::Fontconfig.available()) GTEST_SKIP() << "fontconfig refused";
    ASSERT_EQ(gdFTUseFontConfig(1), 1);
    int box[8] = {};
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {{"DejaVu Sans:bold", nullptr},
                 {":weight=nonsense", "fontconfig: Couldn't find font."},
                 {"x:size=abc", "fontconfig: Couldn't find font."}};
    for (const Case& c : cases) {
        char* error = gdImageStringFT(nullptr, box, 0, const_cast<char*>(c.name), 12, 0, 0, 20,
                                      const_cast<char*>("Hello"));
        EXPECT_STREQ(error, c.error) << c.name;
        if (!c.error) {
            EXPECT_GT(box[2] - box[0], 20) << c.name;
        }
    }
    gdFTUseFontConfig(0);
}

// Without the libraries (run by ctest under tests/nolibs.c, which
// KORVID_REFUSE tells what to refuse): readers give
// no image, writers nothing, names no font, and nothing crashes or leaks.
TEST(WithoutLibraries, EveryFormatFailsCleanly) {
    if (!getenv("KORVID_REFUSE")) GTEST_SKIP() << "no dlopen refuses the libraries";
    EXPECT_FALSE(lazy::Heif.available());
    EXPECT_FALSE(lazy::Avif.available());
    EXPECT_FALSE(lazy::Xpm.available());
    EXPECT_FALSE(lazy::Fontconfig.available());
    for (const lazy::Library* library : {&lazy::Avif, &lazy::Heif, &lazy::Xpm, &lazy::Fontconfig})
        EXPECT_NE(library->problem().find(", which cannot be loaded ("), std::string::npos)
            << library->problem();
    EXPECT_EQ(FromData(gdImageCreateFromHeifPtr, Contents(Fixture("photo.heic"))), nullptr);
    EXPECT_EQ(FromData(gdImageCreateFromAvifPtr, Contents(Fixture("alpha.avif"))), nullptr);
    EXPECT_EQ(Image(gdImageCreateFromXpm(const_cast<char*>(Fixture("small.xpm").c_str()))), nullptr);
    Image im = Picture(9, 5);
    int size = -1;
    EXPECT_EQ(Bytes(gdImageHeifPtrEx(im.get(), &size, 80, GD_HEIF_CODEC_HEVC, GD_HEIF_CHROMA_420)),
              nullptr);
    size = -1;
    EXPECT_EQ(Bytes(gdImageAvifPtrEx(im.get(), &size, 80, 8)), nullptr);
    gdFTUseFontConfig(1);
    int box[8] = {};
    char* error = gdImageStringFT(nullptr, box, 0, const_cast<char*>("DejaVu Sans"), 12, 0, 0, 20,
                                  const_cast<char*>("Hello"));
    EXPECT_STREQ(error, "fontconfig: Couldn't find font.");
    gdFTUseFontConfig(0);
}

}  // namespace
