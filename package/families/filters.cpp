// Filters: gd's colour filters, convolutions, pixelation, scattering,
// sharpening and blurring; in place but for the blurred copy.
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
int Applied(Call& c, int done) {
    if (done) return c.empty();
    c.refuse(0, "gd had no memory for the filter");
    return c.reject();
}

// A coefficient of a convolution (gd's float): within +-1e30, where gd's
// sums of nine colour channels times coefficients stay finite, so that
// no infinity meets another and makes a NaN of a pixel.
bool Bounded(double value) { return std::fabs(value) <= 1e30; }

float Coefficient(Call& c, double value, int n) {
    if (!Bounded(value)) {
        c.fail(n, "is not a number from -1e30 to 1e30");
        return 0;
    }
    return float(value);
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
int Filter(Call& c, int (*filter)(gdImagePtr)) {
    gdImagePtr im = c.image(1);
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    return Applied(c, filter(im));
}

// GdImageSelectiveBlur(image) -> ""
// gd reads a palette image's indexes as true colours: garbage.
int ImageSelectiveBlur(Call& c) {
    gdImagePtr im = c.image(1);
    if (c.ok() && !gdImageTrueColor(im)) c.fail(1, "is a palette image; the filter takes true colour only");
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageSelectiveBlur(im));
}

// GdImageBrightness(image, brightness) -> ""
int ImageBrightness(Call& c) {
    gdImagePtr im = c.image(1);
    int brightness = c.signedNumber(2, -255, 255);
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageBrightness(im, brightness));
}

// GdImageContrast(image, contrast) -> ""
int ImageContrast(Call& c) {
    gdImagePtr im = c.image(1);
    double contrast = c.finite(2);
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageContrast(im, contrast));
}

// GdImageColor(image, red, green, blue, alpha) -> "": added to every pixel
int ImageColor(Call& c) {
    gdImagePtr im = c.image(1);
    int red = c.signedNumber(2, -255, 255), green = c.signedNumber(3, -255, 255);
    int blue = c.signedNumber(4, -255, 255), alpha = c.signedNumber(5, -255, 255);
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageColor(im, red, green, blue, alpha));
}

// GdImageSmooth(image, weight) -> ""
// gd divides by the weight plus 8 (in float).
int ImageSmooth(Call& c) {
    gdImagePtr im = c.image(1);
    float weight = Coefficient(c, c.finite(2), 2);
    if (c.ok() && weight + 8.0f == 0.0f) c.fail(2, "makes gd divide by 0 (the weight plus 8)");
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageSmooth(im, weight));
}

// GdImagePixelate(image, block, mode) -> ""
// gd walks every pixel of a block, also those beyond the image: a block
// larger than the image pixelates as one of the image's size. Averaging,
// it sums each channel of a block's pixels in an int.
int ImagePixelate(Call& c) {
    gdImagePtr im = c.image(1);
    int block = c.number(2, INT32_MAX);
    unsigned mode = unsigned(c.number(3, 1));
    if (c.ok() && block == 0) c.fail(2, "is 0");
    if (mode == GD_PIXELATE_AVERAGE) c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    block = std::min(block, std::max(gdImageSX(im), gdImageSY(im)));
    int64_t pixels = int64_t(std::min(block, gdImageSX(im))) * std::min(block, gdImageSY(im));
    if (mode == GD_PIXELATE_AVERAGE && pixels * 255 > INT32_MAX) {
        c.refuse(2, "averages more pixels than gd can sum (" + std::to_string(pixels) + ")");
        return c.reject();
    }
    return Applied(c, gdImagePixelate(im, block, mode));
}

// GdImageScatter(image, sub, plus [, seed]) -> ""
// Each pixel swaps with one from sub to plus - 1 pixels away on both axes.
// gd seeds the C library's random numbers with the time and process when
// no seed is given; the program's own sequence stays as it was.
int ImageScatter(Call& c) {
    gdImagePtr im = c.image(1);
    int sub = c.coordinate(2), plus = c.coordinate(3);
    bool seeded = !c.omitted(4);
    unsigned seed = seeded ? unsigned(c.number(4, INT32_MAX)) : 0;
    if (c.ok() && sub >= plus && (sub || plus)) c.fail(2, "is not less than plus");
    if (!c.ok()) return c.reject();
    OwnRandomState state;
    if (!seeded) return Applied(c, gdImageScatter(im, sub, plus));
    gdScatter scatter{sub, plus, 0, nullptr, seed};
    return Applied(c, gdImageScatterEx(im, &scatter));
}

// GdImageSharpen(image, percent) -> ""
// gd leaves palette images as they are.
int ImageSharpen(Call& c) {
    gdImagePtr im = c.image(1);
    int percent = c.number(2, INT32_MAX);
    if (!c.ok()) return c.reject();
    gdImageSharpen(im, percent);
    return c.empty();
}

// GdImageConvolution(image, matrix stem, divisor, offset) -> ""
int ImageConvolution(Call& c) {
    gdImagePtr im = c.image(1);
    std::vector<double> elements = c.reals(2, 9);
    float matrix[3][3] = {};
    for (size_t i = 0; c.ok() && i < elements.size(); ++i) {
        if (Bounded(elements[i])) matrix[i / 3][i % 3] = float(elements[i]);
        else c.fail(2, "has " + c.text(2) + std::to_string(i + 1) + " beyond -1e30 to 1e30");
    }
    float divisor = Coefficient(c, c.finite(3), 3);
    if (c.ok() && divisor == 0.0f) c.fail(3, "is 0");
    float offset = Coefficient(c, c.finite(4), 4);
    c.withinGdColours(1, im);
    if (!c.ok()) return c.reject();
    return Applied(c, gdImageConvolution(im, matrix, divisor, offset));
}

// GdImageCopyGaussianBlurred(image, radius, sigma) -> handle or ""
// gd reflects the blur at the image's edges once only: a radius from the
// width or height on reads beyond the image. A palette image is blurred
// as a true-colour copy (gd's own copy trips over a filled polygon).
int ImageCopyGaussianBlurred(Call& c) {
    gdImagePtr im = c.image(1);
    int radius = c.number(2, MaxCoordinate);
    double sigma = c.finite(3);
    int most = c.ok() ? std::min(gdImageSX(im), gdImageSY(im)) - 1 : 0;
    if (c.ok() && (radius < 1 || radius > most))
        c.fail(2, most < 1 ? "cannot blur an image 1 pixel wide or high"
                           : "is not from 1 to " + std::to_string(most) + " (below the image's width and height)");
    // gd divides by twice the square of sigma; the square of a tiny one is 0.
    if (c.ok() && sigma > 0 && 2.0 * sigma * sigma == 0) c.fail(3, "is too small");
    if (!c.ok()) return c.reject();
    if (gdImageTrueColor(im)) return c.created(gdImageCopyGaussianBlurred(im, radius, sigma));
    Image copy(TrueColourDuplicate(im));
    return c.created(copy ? gdImageCopyGaussianBlurred(copy.get(), radius, sigma) : nullptr);
}
