// The fills on true-colour images, under every alpha blending mode gd has,
// with translucent colours, GDTRANSPARENT and the anti-aliasing colour.
// The image is made with gd and entered into the table; the body of
// GdImageFill or GdImageFillToBorder runs as a call would. gd's fills that
// cannot finish never return, so each call runs first in a child process
// with an alarm: a hang fails the test instead of stalling the suite.
#include "functions.h"
#include "images.h"
#include "table.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Runs the body of the function with the arguments (the image's handle
// first) and gives the status a call would return: 0 done, 1 rejected.
int Invoke(const char* function, uint32_t handle, std::vector<std::string> words) {
    words.insert(words.begin(), std::to_string(handle));
    std::vector<RXSTRING> args;
    for (std::string& word : words) args.push_back({word.size(), word.data()});
    char buffer[256];
    RXSTRING result = {sizeof buffer, buffer};
    const Row& row = *FindFunction(function);
    Call call(row, args.size(), args.data(), &result);
    return row.body(call);
}

// Runs the call in a child that is given ten seconds to finish: the child
// exits with 10 + the call's status, so that a test can tell a refusal
// from a fill; a hang ends by the alarm's signal, and the test with it
// (before it makes the same call itself).
#define ASSERT_CALL_ENDS(status, function, handle, ...)                                      \
    ASSERT_EXIT(                                                                             \
        {                                                                                    \
            alarm(10);                                                                       \
            std::exit(10 + Invoke(function, handle, __VA_ARGS__));                              \
        },                                                                                   \
        testing::ExitedWithCode(10 + (status)), "")

constexpr int Done = 0, Refused = 1;

std::string Number(int32_t value) { return std::to_string(uint32_t(value)); }

struct Image {
    explicit Image(gdImagePtr im) : im(im), handle(images::Add(im)) {}
    ~Image() { images::Destroy(handle); }
    gdImagePtr im;
    uint32_t handle;
};

// A true-colour pixel holds the whole colour, and gd turns blending off
// while it fills: a translucent colour is written as it is, under every
// blending mode, by both fills.
TEST(Fills, TranslucentColoursFillTrueColourImagesAsTheyAre) {
    int red = gdTrueColorAlpha(255, 0, 0, 64), blue = gdTrueColorAlpha(0, 0, 255, 100);
    std::vector<std::string> outside = {"0", "0", Number(red)};
    std::vector<std::string> inside = {"4", "4", "16777215", Number(blue)};
    for (int mode : {gdEffectReplace, gdEffectAlphaBlend, gdEffectNormal, gdEffectOverlay,
                     gdEffectMultiply}) {
        Image image(gdImageCreateTrueColor(12, 9));
        gdImageRectangle(image.im, 2, 2, 8, 6, 0xffffff);
        gdImageAlphaBlending(image.im, mode);
        ASSERT_CALL_ENDS(Done, "GdImageFill", image.handle, outside);
        ASSERT_CALL_ENDS(Done, "GdImageFillToBorder", image.handle, inside);
        EXPECT_EQ(Invoke("GdImageFill", image.handle, outside), Done);
        EXPECT_EQ(Invoke("GdImageFillToBorder", image.handle, inside), Done);
        for (auto [x, y, colour] : {std::tuple{0, 0, red}, {11, 8, red}, {4, 4, blue},
                                    {2, 2, 0xffffff}})
            EXPECT_EQ(gdImageGetPixel(image.im, x, y), colour) << "mode " << mode << " " << x;
    }
}

// GDTRANSPARENT is -6 to gd, and a true-colour pixel keeps it as it is.
TEST(Fills, TransparentKeywordFillsTrueColourImages) {
    Image image(gdImageCreateTrueColor(10, 10));
    ASSERT_CALL_ENDS(Done, "GdImageFill", image.handle, {"0", "0", "GDTRANSPARENT"});
    EXPECT_EQ(Invoke("GdImageFill", image.handle, {"0", "0", "GDTRANSPARENT"}), Done);
    EXPECT_EQ(gdImageGetPixel(image.im, 9, 9), gdTransparent);
}

// GDANTIALIASED fills with the anti-aliasing colour (4294967289 is -7, gd's
// gdAntiAliased): in a region of that colour gd would set the same pixels
// for ever, and korvid leaves such a fill alone, as gd leaves a fill in the
// region's own colour; elsewhere the region takes the colour.
TEST(Fills, AntiAliasedColourFillsOnceOnBothKindsOfImage) {
    for (bool trueColour : {true, false}) {
        Image image(trueColour ? gdImageCreateTrueColor(10, 10) : gdImageCreate(10, 10));
        gdImageColorAllocate(image.im, 0, 0, 0);
        int blue = trueColour ? 0x0000ff : gdImageColorAllocate(image.im, 0, 0, 255);
        gdImageSetAntiAliased(image.im, 0);
        ASSERT_CALL_ENDS(Done, "GdImageFill", image.handle, {"0", "0", Number(gdAntiAliased)});
        gdImageSetAntiAliased(image.im, blue);
        ASSERT_CALL_ENDS(Done, "GdImageFill", image.handle, {"0", "0", Number(gdAntiAliased)});
        EXPECT_EQ(Invoke("GdImageFill", image.handle, {"0", "0", Number(gdAntiAliased)}), Done);
        EXPECT_EQ(gdImageGetPixel(image.im, 9, 9), blue);
        ASSERT_CALL_ENDS(Done, "GdImageFill", image.handle, {"0", "0", Number(gdAntiAliased)});
    }
}

}  // namespace
