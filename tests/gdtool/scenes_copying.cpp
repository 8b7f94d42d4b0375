// Copying scenes: what the programs of tests/e2e/copying.cases draw
// through korvid, drawn here with the same gd calls. Where the program
// passes a number of 2^31 or more (which arrives as a negative int) or a
// span too long for gd, the comment gives its argument and the call here is
// gd's own for the same visible result.
#include "gdtool.h"

namespace {

// 10 x 10, palette blue, red, green, yellow; no two quarters alike.
gdImagePtr Source() {
    gdImagePtr src = gdImageCreate(10, 10);
    gdImageColorAllocate(src, 0, 0, 255);
    int red = gdImageColorAllocate(src, 255, 0, 0);
    int green = gdImageColorAllocate(src, 0, 160, 0);
    int yellow = gdImageColorAllocate(src, 250, 250, 0);
    gdImageFilledRectangle(src, 0, 0, 4, 4, red);
    gdImageRectangle(src, 5, 0, 9, 4, yellow);
    gdImageLine(src, 0, 9, 9, 0, green);
    gdImageSetPixel(src, 9, 9, yellow);
    return src;
}

// 40 x 30, palette white, black, grey: grey right half, black diagonal.
gdImagePtr Destination() {
    gdImagePtr dst = gdImageCreate(40, 30);
    gdImageColorAllocate(dst, 255, 255, 255);
    int black = gdImageColorAllocate(dst, 0, 0, 0);
    int grey = gdImageColorAllocate(dst, 128, 128, 128);
    gdImageFilledRectangle(dst, 20, 0, 39, 29, grey);
    gdImageLine(dst, 0, 0, 39, 29, black);
    return dst;
}

const int green = 2;  // in Source()

gdImagePtr Plain() {
    gdImagePtr dst = Destination(), src = Source();
    gdImageCopy(dst, src, 2, 2, 0, 0, 10, 10);
    gdImageCopy(dst, src, 35, 25, 0, 0, 10, 10);   // partly outside
    gdImageCopy(dst, src, -3, 15, 0, 0, 10, 10);   // dstX 4294967293
    // The program's copies of width 0 and of height 0 change nothing.
    gdImageCopy(dst, src, 14, 16, 3, 3, 4, 4);
    SetTransparent(src, green);
    gdImageCopy(dst, src, 22, 2, 0, 0, 10, 10);
    gdImageDestroy(src);
    return dst;
}

gdImagePtr Huge() {
    gdImagePtr dst = Destination(), src = Source();
    // This copy brings every source colour into the destination's palette,
    // so that the shorter spans below resolve no colour that gd's longer
    // ones would have added.
    gdImageCopy(dst, src, 30, 20, 0, 0, 50, 40);           // w, h 2147483647
    gdImageCopy(dst, src, -5, 0, 0, 0, 50, 8);             // dstX 4294967291, w 2147483647
    gdImageCopy(dst, src, 0, 10, 2147483640, 0, 7, 5);     // w 2147483647
    gdImageCopy(dst, src, 12, -4, 0, 0, 6, 40);            // dstY 4294967292, h 2147483647
    // The program's copies of w 4294967295 or 2147483648, and those to a
    // corner at 2147483647, land nowhere.
    gdImageCopyMerge(dst, src, 20, 15, 0, 0, 20, 15, 50);      // w, h 2147483647
    gdImageCopyMergeGray(dst, src, 0, 22, 5, 0, 40, 8, 30);    // dstX 4294967291
    gdImageDestroy(src);
    return dst;
}

gdImagePtr Resized() {
    gdImagePtr dst = Destination(), src = Source();
    gdImageCopyResized(dst, src, 0, 0, 0, 0, 20, 20, 10, 10);
    gdImageCopyResized(dst, src, 22, 2, 0, 0, 5, 5, 10, 10);
    gdImageCopyResized(dst, src, 22, 10, 3, 1, 17, 13, 7, 6);
    gdImageCopyResized(dst, src, 30, 22, 0, 0, 20, 20, 10, 10);  // partly outside
    // The program's empty rectangles change nothing.
    SetTransparent(src, green);
    gdImageCopyResized(dst, src, 2, 19, 0, 0, 10, 10, 5, 5);
    gdImageDestroy(src);
    return dst;
}

gdImagePtr Merged() {
    gdImagePtr dst = Destination(), src = Source();
    gdImageCopyMerge(dst, src, 2, 2, 0, 0, 10, 10, 0);
    gdImageCopyMerge(dst, src, 15, 2, 0, 0, 10, 10, 100);
    gdImageCopyMerge(dst, src, 28, 2, 0, 0, 10, 10, 150);
    gdImageCopyMerge(dst, src, 2, 16, 0, 0, 10, 10, 50);
    gdImageCopyMergeGray(dst, src, 15, 16, 0, 0, 10, 10, 0);
    gdImageCopyMergeGray(dst, src, 28, 16, 0, 0, 10, 10, 60);
    gdImageCopyMergeGray(dst, src, 12, 0, 0, 0, 3, 3, 150);
    gdImageCopyMerge(dst, src, 0, 27, 0, 0, 3, 3, 4210802);
    SetTransparent(src, green);
    gdImageCopyMerge(dst, src, 24, 12, 0, 0, 10, 10, 40);
    gdImageDestroy(src);
    return dst;
}

gdImagePtr Self() {
    gdImagePtr im = Destination();
    int red = gdImageColorAllocate(im, 255, 0, 0);
    gdImageFilledRectangle(im, 2, 2, 8, 8, red);
    gdImageCopy(im, im, 5, 5, 0, 0, 20, 20);               // overlaps forward
    gdImageCopy(im, im, 0, 0, 10, 10, 10, 10);             // overlaps backward
    gdImageCopyResized(im, im, 25, 0, 0, 0, 15, 15, 30, 30);
    gdImageCopyResized(im, im, 0, 18, 2, 2, 12, 12, 4, 4);
    gdImageCopyMerge(im, im, 2, 20, 20, 0, 10, 10, 50);
    gdImageCopyMergeGray(im, im, 30, 20, 0, 0, 10, 10, 50);
    gdImageCopyMergeGray(im, im, 20, 20, 2, 2, 8, 8, 100);
    gdImagePaletteCopy(im, im);
    return im;
}

gdImagePtr Palette() {
    gdImagePtr dst = Destination(), src = Source();
    gdImagePaletteCopy(dst, src);
    gdImageDestroy(src);
    return dst;
}

Scene plain("copy-plain", Plain);
Scene huge("copy-huge", Huge);
Scene resized("copy-resized", Resized);
Scene merged("copy-merge", Merged);
Scene self("copy-self", Self);
Scene palette("copy-palette", Palette);

}  // namespace
