// The image formats of the gd that korvid is linked with. gd compiles a
// format whose library it did not find as stubs that only print a warning,
// so a build that lost a library would still link: this asks gd itself
// (gdSupportsFileType, from gd's own table of formats) and sends a picture
// through WebP and TIFF and back.
#include <gd.h>

#include <gtest/gtest.h>

#include <memory>

#include "owned.h"

namespace {

struct Format {
    const char* file;
    bool reads;
    bool writes;
};

// GIF, BMP, TGA, WBMP and XBM are gd's own code; the rest need a library
// (XPM's reader takes a file name: gd's table has it as a reader).
const Format kFormats[] = {
    {"a.png", true, true},   {"a.jpg", true, true},   {"a.jpeg", true, true},
    {"a.gif", true, true},   {"a.bmp", true, true},   {"a.wbmp", true, true},
    {"a.gd", true, true},    {"a.gd2", true, true},   {"a.webp", true, true},
    {"a.tiff", true, true},  {"a.tif", true, true},   {"a.tga", true, false},
    {"a.xbm", true, false},  {"A.WEBP", true, true},  {"a.TIF", true, true},
    {"a.avif", true, true},  {"a.heic", true, true},  {"a.heix", true, false},
    {"a.xpm", true, false},
};

TEST(Formats, GdReadsAndWritesEveryFormatItWasBuiltWith) {
    for (const Format& f : kFormats) {
        EXPECT_EQ(gdSupportsFileType(f.file, 0) != 0, f.reads) << f.file;
        EXPECT_EQ(gdSupportsFileType(f.file, 1) != 0, f.writes) << f.file;
    }
}

// A true-colour picture whose every pixel differs from its neighbours in
// each channel, so that a lossless round trip shows any mix-up.
Image Picture() {
    Image im(gdImageCreateTrueColor(7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            gdImageSetPixel(im.get(), x, y, gdTrueColor(x * 37, y * 51, (x * 5 + y) * 7));
    return im;
}

void ExpectSamePixels(gdImagePtr want, gdImagePtr got, const char* format) {
    ASSERT_NE(got, nullptr) << format;
    ASSERT_EQ(gdImageSX(got), gdImageSX(want)) << format;
    ASSERT_EQ(gdImageSY(got), gdImageSY(want)) << format;
    for (int y = 0; y < gdImageSY(want); ++y)
        for (int x = 0; x < gdImageSX(want); ++x)
            EXPECT_EQ(gdImageGetTrueColorPixel(got, x, y), gdImageGetPixel(want, x, y))
                << format << " at " << x << "," << y;
}

TEST(Formats, LosslessWebpGivesBackEveryPixel) {
    Image im = Picture();
    int size = 0;
    Bytes data(gdImageWebpPtrEx(im.get(), &size, gdWebpLossless));
    ASSERT_NE(data, nullptr);
    Image back(gdImageCreateFromWebpPtr(size, data.get()));
    ExpectSamePixels(im.get(), back.get(), "WebP");
}

TEST(Formats, TiffGivesBackEveryPixel) {
    Image im = Picture();
    int size = 0;
    Bytes data(gdImageTiffPtr(im.get(), &size));
    ASSERT_NE(data, nullptr);
    Image back(gdImageCreateFromTiffPtr(size, data.get()));
    ExpectSamePixels(im.get(), back.get(), "TIFF");
}

}  // namespace
