// Filters: gd's colour filters, convolutions, pixelation, scattering,
// sharpening and blurring; in place but for the blurred copy.
#include "budget.h"
#include "copies.h"
#include "functions.h"

#include <gdfx.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// gd's filters give 0 when they find no memory for their scratch copy.
int Applied(Reply& c, int done) {
    if (!done) c.refuse(0, "gd had no memory for the filter");
    return c.empty();
}

// The C library's random numbers (rand, random), which gd's scatter seeds
// anew: while one of these lives, they come from a state of its own, and
// the program's sequence goes on afterwards where it was.
class OwnRandomState {
public:
    OwnRandomState() : previous_(initstate(1, state_, sizeof state_)) {}
    ~OwnRandomState() {
        if (previous_) setstate(previous_);
    }
    OwnRandomState(const OwnRandomState&) = delete;
    OwnRandomState& operator=(const OwnRandomState&) = delete;

private:
    char state_[128] = {};  // the size of glibc's own: the same generator
    char* previous_;
};

}  // namespace

// image -> "": one of gd's filters
int Filter(Args<fn::GdImageNegate> c, int (*filter)(gdImagePtr)) {
    gdImagePtr im = c.read<1>();
    c.withinGdColours(1, im);
    return Applied(c, filter(im));
}

// GdImageSelectiveBlur(image) -> ""
// gd reads a palette image's indexes as true colours: garbage.
int ImageSelectiveBlur(Args<fn::GdImageSelectiveBlur> c) {
    gdImagePtr im = c.read<1>();
    if (!gdImageTrueColor(im)) c.badArgument(1, "is a palette image; the filter takes true colour only");
    return Applied(c, gdImageSelectiveBlur(im));
}

// GdImageBrightness(image, brightness) -> ""
int ImageBrightness(Args<fn::GdImageBrightness> c) {
    gdImagePtr im = c.read<1>();
    int brightness = c.read<2>();
    return Applied(c, gdImageBrightness(im, brightness));
}

// GdImageContrast(image, contrast) -> ""
int ImageContrast(Args<fn::GdImageContrast> c) {
    gdImagePtr im = c.read<1>();
    double contrast = c.read<2>();
    return Applied(c, gdImageContrast(im, contrast));
}

// GdImageColor(image, red, green, blue, alpha) -> "": added to every pixel
int ImageColor(Args<fn::GdImageColor> c) {
    gdImagePtr im = c.read<1>();
    int red = c.read<2>(), green = c.read<3>(), blue = c.read<4>(), alpha = c.read<5>();
    return Applied(c, gdImageColor(im, red, green, blue, alpha));
}

// GdImageSmooth(image, weight) -> ""
// gd divides by the weight plus 8 (in float).
int ImageSmooth(Args<fn::GdImageSmooth> c) {
    gdImagePtr im = c.read<1>();
    float weight = c.read<2>();
    if (weight + 8.0f == 0.0f) c.badArgument(2, "makes gd divide by 0 (the weight plus 8)");
    c.withinGdColours(1, im);
    return Applied(c, gdImageSmooth(im, weight));
}

// GdImagePixelate(image, block, mode) -> ""
// gd walks every pixel of a block, also those beyond the image: a block
// larger than the image pixelates as one of the image's size. Averaging,
// it sums each channel of a block's pixels in an int.
int ImagePixelate(Args<fn::GdImagePixelate> c) {
    gdImagePtr im = c.read<1>();
    int block = c.read<2>();
    unsigned mode = unsigned(c.read<3>());
    if (block == 0) c.badArgument(2, "is 0");
    if (mode == GD_PIXELATE_AVERAGE) c.withinGdColours(1, im);
    block = std::min(block, std::max(gdImageSX(im), gdImageSY(im)));
    int64_t pixels = int64_t(std::min(block, gdImageSX(im))) * std::min(block, gdImageSY(im));
    if (mode == GD_PIXELATE_AVERAGE && pixels * 255 > INT32_MAX)
        c.refuse(2, "averages more pixels than gd can sum (" + std::to_string(pixels) + ")");
    return Applied(c, gdImagePixelate(im, block, mode));
}

namespace {

// Each pixel of the colours (every pixel when there are none) swaps with
// one from sub to plus - 1 pixels away on both axes. gd seeds the C
// library's random numbers with the time and process when no seed is
// given; the program's own sequence stays as it was.
int Scattered(Reply& c, gdImagePtr im, int sub, int plus, std::vector<int>& colours,
              const unsigned* seed) {
    if (sub >= plus && (sub || plus)) c.badArgument(2, "is not less than plus");
    OwnRandomState state;
    if (seed) {
        gdScatter scatter{sub, plus, unsigned(colours.size()), colours.data(), *seed};
        return Applied(c, gdImageScatterEx(im, &scatter));
    }
    if (colours.empty()) return Applied(c, gdImageScatter(im, sub, plus));
    return Applied(c, gdImageScatterColor(im, sub, plus, colours.data(), unsigned(colours.size())));
}

}  // namespace

// GdImageScatter(image, sub, plus [, seed]) -> ""
int ImageScatter(Args<fn::GdImageScatter> c) {
    gdImagePtr im = c.read<1>();
    int sub = c.read<2>(), plus = c.read<3>();
    unsigned seed = unsigned(c.optional<4>(0));
    std::vector<int> every;
    return Scattered(c, im, sub, plus, every, c.omitted(4) ? nullptr : &seed);
}

// GdImageScatterColor(image, sub, plus, stem [, seed]) -> "": only the
// pixels of the stem's colours move (each swapping with the pixel where
// it lands, whatever that one's colour). gd takes no colours for every
// pixel: the stem holds at least one.
int ImageScatterColor(Args<fn::GdImageScatterColor> c) {
    gdImagePtr im = c.read<1>();
    int sub = c.read<2>(), plus = c.read<3>();
    std::vector<int> colours = c.read<4>(im);
    unsigned seed = unsigned(c.optional<5>(0));
    return Scattered(c, im, sub, plus, colours, c.omitted(5) ? nullptr : &seed);
}

// GdImageSharpen(image, percent) -> ""
// gd leaves palette images as they are.
int ImageSharpen(Args<fn::GdImageSharpen> c) {
    gdImagePtr im = c.read<1>();
    int percent = c.read<2>();
    gdImageSharpen(im, percent);
    return c.empty();
}

// GdImageConvolution(image, matrix stem, divisor, offset) -> ""
int ImageConvolution(Args<fn::GdImageConvolution> c) {
    gdImagePtr im = c.read<1>();
    Matrix matrix = c.read<2>();
    float divisor = c.read<3>();
    if (divisor == 0.0f) c.badArgument(3, "is 0");
    float offset = c.read<4>();
    c.withinGdColours(1, im);
    return Applied(c, gdImageConvolution(im, matrix.rows, divisor, offset));
}

// GdImageCopyGaussianBlurred(image, radius, sigma) -> handle or ""
// gd reflects the blur at the image's edges once only: a radius from the
// width or height on reads beyond the image. gd weighs 2 x radius + 1
// pixels for each pixel, across and then down: a radius that makes that
// more than the budget's work is refused. A palette image is blurred
// as a true-colour copy (gd's own copy trips over a filled polygon).
int ImageCopyGaussianBlurred(Args<fn::GdImageCopyGaussianBlurred> c) {
    gdImagePtr im = c.read<1>();
    int radius = c.read<2>();
    double sigma = c.read<3>();
    int most = std::min(gdImageSX(im), gdImageSY(im)) - 1;
    if (radius < 1 || radius > most)
        c.badArgument(2, most < 1 ? "cannot blur an image 1 pixel wide or high"
                                  : "is not from 1 to " + std::to_string(most) +
                                        " (below the image's width and height)");
    // gd divides by twice the square of sigma; the square of a tiny one is 0.
    if (sigma > 0 && 2.0 * sigma * sigma == 0) c.badArgument(3, "is too small");
    uint64_t pixels = uint64_t(gdImageSX(im)) * uint64_t(gdImageSY(im)), taps = 2 * uint64_t(radius) + 1;
    if (!budget::WorkWithin(pixels * taps))
        c.refuse(2, "has gd weigh " + std::to_string(taps) + " pixels for each of the image's " +
                        std::to_string(pixels) + ", more than " + std::to_string(budget::StepsPerPixel) +
                        " for each pixel of " + budget::Named());
    if (gdImageTrueColor(im)) return c.created(gdImageCopyGaussianBlurred(im, radius, sigma));
    Image copy(TrueColourDuplicate(im));
    return c.created(copy ? gdImageCopyGaussianBlurred(copy.get(), radius, sigma) : nullptr);
}
