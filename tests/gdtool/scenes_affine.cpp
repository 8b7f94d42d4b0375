// Affine transforms by gd's own calls, on images that a test's program
// wrote through korvid (as GD files, which keep true colour and alpha
// exactly): what korvid's transforms must give where gd's work.
//
//   gdtool affine IN METHOD "A B C D E F" OUT [X Y WIDTH HEIGHT]
//       gdTransformAffineGetImage of IN (as gd reads it) with gd's method of
//       that name (gdtool.h) and the matrix, of the area or of the whole
//       image; OUT a GD file, or "none" printed when gd gives no image
//   gdtool affine-copy DST BLENDING IN METHOD DSTX DSTY X Y WIDTH HEIGHT "A B C D E F" OUT
//       gdTransformAffineCopy of the area of IN into DST (blending: gd's
//       mode, 0 or an effect) at DSTX, DSTY; OUT the destination as a GD file
#include "gdtool.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct DestroyImage {
    void operator()(gdImagePtr im) const { gdImageDestroy(im); }
};
using Image = std::unique_ptr<gdImage, DestroyImage>;

bool ReadMatrix(const char* text, double m[6]) {
    return sscanf(text, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) == 6;
}

// IN with gd's method of that name, or null.
Image Source(const char* path, const char* method) {
    auto found = GdMethods.find(method);
    Image im(ReadAsItIs(path));
    if (!im || found == GdMethods.end() || !gdImageSetInterpolationMethod(im.get(), found->second))
        return nullptr;
    return im;
}

int GetImage(int argc, char** argv) {
    double m[6];
    if ((argc != 4 && argc != 8) || !ReadMatrix(argv[2], m)) return 2;
    Image im = Source(argv[0], argv[1]);
    if (!im) return 2;
    gdRect area{};
    if (argc == 8) area = {atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7])};
    gdImagePtr made = nullptr;
    if (!gdTransformAffineGetImage(&made, im.get(), argc == 8 ? &area : nullptr, m) || !made) {
        printf("none\n");
        return 0;
    }
    Image result(made);
    return WriteFormat(result.get(), "gd", argv[3]) ? 0 : 2;
}

int Copy(int argc, char** argv) {
    double m[6];
    if (argc != 12 || !ReadMatrix(argv[10], m)) return 2;
    Image dst(ReadAsItIs(argv[0]));
    Image src = Source(argv[2], argv[3]);
    if (!dst || !src) return 2;
    gdImageAlphaBlending(dst.get(), atoi(argv[1]));
    gdRect area{atoi(argv[6]), atoi(argv[7]), atoi(argv[8]), atoi(argv[9])};
    gdTransformAffineCopy(dst.get(), atoi(argv[4]), atoi(argv[5]), src.get(), &area, m);
    return WriteFormat(dst.get(), "gd", argv[11]) ? 0 : 2;
}

Command affine("affine", "affine IN METHOD \"A B C D E F\" OUT [X Y WIDTH HEIGHT]", GetImage);
Command affineCopy("affine-copy",
                   "affine-copy DST BLENDING IN METHOD DSTX DSTY X Y WIDTH HEIGHT \"A B C D E F\" OUT",
                   Copy);

}  // namespace
