// Fixtures of tests/e2e/files.cases: true-colour images, which korvid cannot
// make itself, written as true-colour PNG files.
#include "gdtool.h"

namespace {

// Three colours in a true-colour image: 8 x 4, red left half, then a green
// and a blue quarter.
gdImagePtr ThreeColours() {
    gdImagePtr im = gdImageCreateTrueColor(8, 4);
    gdImageFilledRectangle(im, 0, 0, 3, 3, gdTrueColor(255, 0, 0));
    gdImageFilledRectangle(im, 4, 0, 5, 3, gdTrueColor(0, 255, 0));
    gdImageFilledRectangle(im, 6, 0, 7, 3, gdTrueColor(0, 0, 255));
    return im;
}

// 1024 different colours, more than a palette holds: 32 x 32.
gdImagePtr Gradient() {
    gdImagePtr im = gdImageCreateTrueColor(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) gdImageSetPixel(im, x, y, gdTrueColor(x * 8, y * 8, 128));
    return im;
}

Scene three("truecolour-three", ThreeColours);
Scene gradient("truecolour-gradient", Gradient);

}  // namespace
