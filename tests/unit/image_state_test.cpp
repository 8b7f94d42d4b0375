// What a call leaves in the gd image it works on, looked at field by field:
// choosing the transparent entry changes that entry's alpha and the
// transparent field and nothing else, and writing a file changes nothing.
// The functions are called as the interpreter calls them, through their
// registered handlers.
#include "calder.h"
#include "images.h"
#include "registered.h"
#include "table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An image's fields and its pixels, to compare with a later look.
struct Look {
    explicit Look(gdImagePtr im) {
        memcpy(&fields, im, sizeof fields);
        for (int y = 0; y < im->sy; ++y) pixels.emplace_back(im->pixels[y], im->pixels[y] + im->sx);
    }
    gdImage fields;
    std::vector<std::vector<unsigned char>> pixels;
};

class ImageState : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("MOLVEN_DEBUG");
        char dir[] = "/tmp/korvid-state-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ServePackage(KorvidPackage());
        ASSERT_EQ(StartCalder(nullptr), 0);
    }
    void TearDown() override {
        TermCalder();
        std::string command = "rm -rf " + dir_;
        ASSERT_EQ(system(command.c_str()), 0);
    }

    // Calls the function of that name; the result, or "rejected".
    std::string Call(const char* name, std::vector<std::string> words) { return CallRegistered(name, words); }

    // A 6 x 4 image of three entries, white, red and blue.
    std::string Image() {
        std::string image = Call("GdImageCreate", {"6", "4"});
        Call("GdImageColorAllocate", {image, "255", "255", "255"});
        Call("GdImageColorAllocate", {image, "255", "0", "0"});
        Call("GdImageColorAllocate", {image, "0", "0", "255"});
        return image;
    }

    // Fails with the name of every field that differs from the earlier look
    // beyond those the call is for (set in expected).
    static void ExpectSame(const Look& expected, gdImagePtr im) {
        const gdImage& was = expected.fields;
        EXPECT_EQ(im->sx, was.sx);
        EXPECT_EQ(im->sy, was.sy);
        EXPECT_EQ(im->colorsTotal, was.colorsTotal);
        EXPECT_EQ(im->transparent, was.transparent);
        EXPECT_EQ(im->thick, was.thick);
        EXPECT_EQ(im->interlace, was.interlace);
        EXPECT_EQ(im->trueColor, was.trueColor);
        for (int i = 0; i < gdMaxColors; ++i) {
            EXPECT_EQ(im->open[i], was.open[i]) << "open[" << i << "]";
            EXPECT_EQ(im->alpha[i], was.alpha[i]) << "alpha[" << i << "]";
            EXPECT_EQ(im->red[i], was.red[i]) << "red[" << i << "]";
        }
        EXPECT_EQ(memcmp(im, &was, sizeof was), 0) << "another field of the image changed";
        EXPECT_EQ(Look(im).pixels, expected.pixels);
    }

    std::string dir_;
};

TEST_F(ImageState, ChoosingTheTransparentEntryChangesItsAlphaAndNothingElse) {
    std::string image = Image();
    gdImagePtr im = images::Find(atoi(image.c_str()));
    ASSERT_NE(im, nullptr);
    ASSERT_EQ(im->transparent, -1);
    ASSERT_EQ(im->thick, 1);  // gd's line width of a new image

    Look before(im);
    ASSERT_EQ(Call("GdImageColorTransparent", {image, "1"}), "");
    before.fields.transparent = 1;
    before.fields.alpha[1] = gdAlphaTransparent;
    ExpectSame(before, im);

    ASSERT_EQ(Call("GdImageColorTransparent", {image, "2"}), "");
    before.fields.transparent = 2;
    before.fields.alpha[1] = gdAlphaOpaque;
    before.fields.alpha[2] = gdAlphaTransparent;
    ExpectSame(before, im);
}

// Pixels on a released entry and on one beyond the palette: the PNG writer
// counts them as entries in use only while it writes.
TEST_F(ImageState, WritingAFileLeavesTheImageAsItWas) {
    std::string image = Image();
    gdImagePtr im = images::Find(atoi(image.c_str()));
    ASSERT_NE(im, nullptr);
    Call("GdImageColorDeallocate", {image, "1"});
    Call("GdImageSetPixel", {image, "1", "1", "1"});
    Call("GdImageSetPixel", {image, "2", "1", "5"});
    Call("GdImageColorTransparent", {image, "2"});
    struct {
        const char* function;
        const char* file;
        const char* extra;
    } const writers[] = {{"GdImagePng", "a.png", nullptr},  {"GdImageGd", "a.gd", nullptr},
                         {"GdImageJpeg", "a.jpg", "75"},    {"GdImageWBMP", "a.wbmp", "2"},
                         {"GdImageGd2", "a.gd2", "8"}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.function);
        Look before(im);
        std::vector<std::string> args = {image, dir_ + "/" + w.file};
        if (w.extra) args.push_back(w.extra);
        if (strcmp(w.function, "GdImageGd2") == 0) args.push_back("GD2RAW");
        testing::internal::CaptureStderr();  // the JPEG writer names its quality
        std::string result = Call(w.function, args);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, "");
        ExpectSame(before, im);
    }
    // gd gives the lowest released entry, and then the next after the
    // palette's three.
    EXPECT_EQ(Call("GdImageColorAllocate", {image, "1", "2", "3"}), "1");
    EXPECT_EQ(Call("GdImageColorAllocate", {image, "4", "5", "6"}), "3");
}

}  // namespace
