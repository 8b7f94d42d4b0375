// imgcompare: tells whether two image files (PNG or JPEG) hold the same picture.
//
// Usage: imgcompare A B
// Prints one line of key=value pairs: gd's gdImageCompare flags (0 when gd
// sees no difference), the size and colour count of each image, and the
// number of pixels whose colours (red, green, blue, alpha) differ.
// Exit status 0 when the pixels all match, 1 when some differ, 2 on error.
#include <gd.h>

#include <cstdio>
#include <memory>

namespace {

struct Destroy {
    void operator()(gdImage* im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, Destroy>;

Image Read(const char* path) {
    FILE* in = fopen(path, "rb");
    if (!in) return nullptr;
    int first = fgetc(in);
    rewind(in);
    Image im(first == 0xff ? gdImageCreateFromJpeg(in) : gdImageCreateFromPng(in));
    fclose(in);
    return im;
}

int Colour(gdImagePtr im, int x, int y) {
    int p = gdImageGetPixel(im, x, y);
    return gdImageRed(im, p) << 24 | gdImageGreen(im, p) << 16 | gdImageBlue(im, p) << 8 |
           gdImageAlpha(im, p);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "Usage: imgcompare A B\n");
        return 2;
    }
    Image a = Read(argv[1]), b = Read(argv[2]);
    if (!a || !b) {
        fprintf(stderr, "imgcompare: cannot read %s\n", !a ? argv[1] : argv[2]);
        return 2;
    }
    int flags = gdImageCompare(a.get(), b.get());
    long differing = 0;
    int w = gdImageSX(a.get()) < gdImageSX(b.get()) ? gdImageSX(a.get()) : gdImageSX(b.get());
    int h = gdImageSY(a.get()) < gdImageSY(b.get()) ? gdImageSY(a.get()) : gdImageSY(b.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Colour(a.get(), x, y) != Colour(b.get(), x, y)) ++differing;
    bool sameSize = gdImageSX(a.get()) == gdImageSX(b.get()) && gdImageSY(a.get()) == gdImageSY(b.get());
    printf("flags=%d size=%dx%d/%dx%d colours=%d/%d truecolor=%d/%d differing_pixels=%ld\n", flags,
           gdImageSX(a.get()), gdImageSY(a.get()), gdImageSX(b.get()), gdImageSY(b.get()),
           gdImageColorsTotal(a.get()), gdImageColorsTotal(b.get()), gdImageTrueColor(a.get()),
           gdImageTrueColor(b.get()), differing);
    return sameSize && differing == 0 ? 0 : 1;
}
