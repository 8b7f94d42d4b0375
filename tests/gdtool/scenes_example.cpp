// The scene of examples/hello.rexx, drawn with gd directly.
#include "gdtool.h"

namespace {

gdImagePtr Hello() {
    gdImagePtr im = gdImageCreate(200, 120);
    gdImageColorAllocate(im, 255, 255, 255);
    int navy = gdImageColorAllocate(im, 20, 40, 120);
    int gold = gdImageColorAllocate(im, 240, 180, 20);
    int red = gdImageColorAllocate(im, 200, 30, 30);
    gdImageRectangle(im, 0, 0, 199, 119, navy);
    gdImageFilledRectangle(im, 20, 60, 60, 100, gold);
    gdImageArc(im, 130, 60, 80, 80, 0, 360, red);
    gdImageFill(im, 130, 60, red);
    gdPoint triangle[] = {{20, 55}, {40, 20}, {60, 55}};
    gdImageFilledPolygon(im, triangle, 3, navy);
    gdImageLine(im, 10, 110, 190, 110, navy);
    return im;
}

Scene hello("hello", Hello);

}  // namespace
