// Affine transforms: the matrix helpers, and pictures transformed by a
// matrix into a new image or into another image.
//
// A matrix is six numbers in gd's order (kinds.h); every helper gives its
// result as six numbers in the same form, so that helpers compose.
#include "budget.h"
#include "copies.h"
#include "functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace {

// A number as a result: the shortest form that reads back as the same
// number ("0.5", "6.123233995736766e-17"), -0 as 0.
std::string Shown(double value) {
    char text[32];
    std::to_chars_result end = std::to_chars(text, text + sizeof text, value == 0 ? 0.0 : value);
    return std::string(text, end.ptr);
}

// Numbers as a result, separated by blanks; each must be finite (a
// product or a quotient may be too large for a double).
int Numbers(Reply& c, const double* values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            c.badArgument(0, "the result would hold a number too large to be finite");
        text += (i ? " " : "") + Shown(values[i]);
    }
    return c.text(text);
}

int Numbers(Reply& c, const Affine& m) { return Numbers(c, m.data(), m.size()); }
int Numbers(Reply& c, std::initializer_list<double> values) {
    return Numbers(c, values.begin(), values.size());
}

Affine Translation(double x, double y) {
    Affine m;
    gdAffineTranslate(m.data(), x, y);
    return m;
}

// first, then second.
Affine Concatenated(const Affine& first, const Affine& second) {
    Affine m;
    gdAffineConcat(m.data(), first.data(), second.data());
    return m;
}

// gd's bounding box of the width x height rectangle at 0, 0 through the
// matrix: the corners' least x and y cut to whole numbers towards 0, and the
// width and height of the corners' spread rounded up. gd converts them to
// ints as they come; here a corner must lie within the coordinates, so
// that every number of the box is one (argument n: the matrix).
gdRect BoundingBox(Reply& c, int n, const Affine& m, int width, int height) {
    for (double x : {0, width})
        for (double y : {0, height}) {
            gdPointF corner{x, y}, moved;
            gdAffineApplyToPointF(&moved, &corner, m.data());
            if (!(std::fabs(moved.x) <= MaxCoordinate && std::fabs(moved.y) <= MaxCoordinate))
                c.badArgument(n, "takes the " + std::to_string(width) + " x " + std::to_string(height) +
                                     " rectangle beyond the coordinates -1073741823 to 1073741823");
        }
    gdRect rectangle{0, 0, width, height}, box;
    gdTransformAffineBoundingBox(&rectangle, m.data(), &box);
    return box;
}

// gd samples the picture through the matrix's inverse, which it multiplies
// by coordinates up to 2^31: a matrix it cannot invert it refuses, and one
// whose inverse holds a number beyond 1e200 (so nearly singular that it
// shrinks any picture to less than a pixel) could give infinities whose sum
// is not a number, which gd converts to an int.
void Invertible(Reply& c, int n, const Affine& m) {
    Affine inverse;
    if (!gdAffineInvert(inverse.data(), m.data())) c.badArgument(n, "is not invertible");
    for (double value : inverse)
        if (!(std::fabs(value) <= 1e200))
            c.badArgument(n, "is so nearly singular that its inverse holds a number beyond 1e200");
}

// The part of the area within the image's clipping rectangle (the whole
// image unless one is set), where gd's transforms read: gd clamps the area
// to it, and one wholly beyond it to a pixel at its edge. None: width and
// height 0.
gdRect Within(gdImagePtr im, const gdRect& area) {
    int64_t left = std::max<int64_t>(area.x, im->cx1), top = std::max<int64_t>(area.y, im->cy1);
    int64_t right = std::min<int64_t>(int64_t(area.x) + area.width, int64_t(im->cx2) + 1);
    int64_t bottom = std::min<int64_t>(int64_t(area.y) + area.height, int64_t(im->cy2) + 1);
    if (left >= right || top >= bottom) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// The matrix works on the coordinates of the area, from its top left
// corner; gd's on those of the part it reads. The part's picture stays
// where the area's matrix puts it.
Affine FromPart(const gdRect& area, const gdRect& part, const Affine& m) {
    return Concatenated(Translation(part.x - area.x, part.y - area.y), m);
}

// gd 2.3.3's affine transforms sample each pixel at a whole-pixel point of
// the source, and its methods' filters weigh the pixels around that point.
// With these that gives no picture at all, or a wrong one: GDBILINEARFIXED
// (every new image's method), GDBICUBIC, GDBICUBICFIXED and
// GDNEARESTNEIGHBOUR have no filter there, and every sample is -1 (which
// reads as fully transparent white, or draws the style); GDWEIGHTED4 moves
// the picture a pixel right and down; GDBLACKMAN, GDBOX and GDHANNING make
// it up to twice as bright, GDHAMMING a sixth brighter and GDBLACKMANBESSEL
// half as bright (their weights do not add up to 1). GDLINEAR gives each
// pixel the colour of the one pixel sampled, as most of the methods that
// work do; the rest smooth it a little.
bool SamplesWrongly(gdInterpolationMethod method) {
    switch (method) {
    case GD_BILINEAR_FIXED:
    case GD_BICUBIC:
    case GD_BICUBIC_FIXED:
    case GD_NEAREST_NEIGHBOUR:
    case GD_WEIGHTED4:
    case GD_BLACKMAN:
    case GD_BOX:
    case GD_HANNING:
    case GD_HAMMING:
    case GD_BLACKMAN_BESSEL:
        return true;
    default:
        return false;
    }
}

// The source as gd's affine transforms read it right, for one call: a
// true-colour image (with a palette source gd's new image converts the
// caller's image in place, and a copy with GDWEIGHTED4 reads packed colours
// as palette indexes) whose transparent colour is in its pixels as fully
// transparent black, with no transparent colour set (a copy into a
// destination that blends draws the pixels of the source's transparent
// colour opaque black), sampled with a method that works (above). The
// image itself, its method set aside for the call, when it is such an
// image and not the destination too (whose pixels gd would read as it
// writes them); else a copy. Null when there is no memory for the copy.
class Readable {
public:
    Readable(gdImagePtr im, gdImagePtr dst)
        : image_(im), id_(im->interpolation_id), filter_(im->interpolation) {
        if (!gdImageTrueColor(im) || im->transparent >= 0 || im == dst) {
            copy_.reset(gdImageTrueColor(im) ? Duplicate(im) : TrueColourDuplicate(im));
            image_ = copy_.get();
            if (!image_) return;
            ClearTransparent(image_);
        }
        if (SamplesWrongly(gdImageGetInterpolationMethod(image_)))
            gdImageSetInterpolationMethod(image_, GD_LINEAR);
    }
    ~Readable() {
        if (copy_ || !image_) return;
        image_->interpolation_id = id_;
        image_->interpolation = filter_;
    }
    Readable(const Readable&) = delete;
    Readable& operator=(const Readable&) = delete;

    gdImagePtr get() const { return image_; }

private:
    // A true-colour copy's pixels of its transparent colour (a palette
    // image's copy has them already) made fully transparent black.
    static void ClearTransparent(gdImagePtr im) {
        int transparent = im->transparent;
        im->transparent = -1;
        if (transparent < 0) return;
        for (int y = 0; y < im->sy; ++y)
            for (int x = 0; x < im->sx; ++x)
                if (im->tpixels[y][x] == transparent)
                    im->tpixels[y][x] = gdTrueColorAlpha(0, 0, 0, gdAlphaTransparent);
    }

    gdImagePtr image_;
    Image copy_;
    gdInterpolationMethod id_;
    interpolation_method filter_;
};

// gdImageSetPixel replaces a pixel for any blending mode that is none of
// gd's effects, as it does without blending.
constexpr int ReplacingEffect = gdEffectMultiply + 1;

// A destination that does not blend, for one copy: gd's copy writes into
// such an image by a road of its own, which adds the destination offset
// twice (writing past the row) and drops the rest of a row at its first
// pixel left of the image; it takes the road of the images that blend
// when their mode is an effect that replaces.
class Replacing {
public:
    explicit Replacing(gdImagePtr im) : im_(im), mode_(im->alphaBlendingFlag) {
        if (mode_ == gdEffectReplace) im->alphaBlendingFlag = ReplacingEffect;
    }
    ~Replacing() { im_->alphaBlendingFlag = mode_; }
    Replacing(const Replacing&) = delete;
    Replacing& operator=(const Replacing&) = delete;

private:
    gdImagePtr im_;
    int mode_;
};

// The source area of GdTransformAffineGetImage: the whole image, or the
// four arguments x, y, width and height, all given.
gdRect Area(Args<fn::GdTransformAffineGetImage>& c, gdImagePtr im) {
    if (c.omitted(3) && c.omitted(4) && c.omitted(5) && c.omitted(6))
        return {0, 0, gdImageSX(im), gdImageSY(im)};
    if (c.count() < 6)
        c.badArgument(0, std::to_string(c.count()) +
                             " arguments given; an area takes x, y, width and height");
    for (int n = 3; n <= 6; ++n)
        if (c.omitted(n)) c.badArgument(n, "is omitted; an area takes x, y, width and height");
    return {c.read<3>(), c.read<4>(), c.read<5>(), c.read<6>()};
}

}  // namespace

// GdAffineIdentity() -> "1 0 0 1 0 0"
int AffineIdentity(Args<fn::GdAffineIdentity> c) {
    Affine m;
    gdAffineIdentity(m.data());
    return Numbers(c, m);
}

// x, y -> the matrix of gd's translation or scaling
int Pair(Args<fn::GdAffineTranslate> c, int (*make)(double*, double, double)) {
    double x = c.read<1>(), y = c.read<2>();
    Affine m;
    make(m.data(), x, y);
    return Numbers(c, m);
}

// angle -> the matrix of gd's rotation or shear by angle degrees
int Angle(Args<fn::GdAffineRotate> c, int (*make)(double*, double)) {
    double angle = c.read<1>();
    Affine m;
    make(m.data(), angle);
    return Numbers(c, m);
}

// GdAffineFlip(matrix, horizontal, vertical) -> matrix
int AffineFlip(Args<fn::GdAffineFlip> c) {
    Affine m = c.read<1>();
    int horizontal = c.read<2>(), vertical = c.read<3>();
    Affine flipped;
    gdAffineFlip(flipped.data(), m.data(), horizontal, vertical);
    return Numbers(c, flipped);
}

// GdAffineConcat(m1, m2) -> m1 first, then m2
int AffineConcat(Args<fn::GdAffineConcat> c) {
    Affine first = c.read<1>(), second = c.read<2>();
    return Numbers(c, Concatenated(first, second));
}

// GdAffineInvert(matrix) -> matrix
// The inverse of a matrix whose determinant is below about 5.6e-309 holds
// infinities, which gd gives as a success.
int AffineInvert(Args<fn::GdAffineInvert> c) {
    Affine m = c.read<1>();
    Affine inverse;
    if (!gdAffineInvert(inverse.data(), m.data())) c.badArgument(1, "is not invertible");
    return Numbers(c, inverse);
}

// GdAffineApplyToPointF(x, y, matrix) -> "x y"
int AffineApplyToPointF(Args<fn::GdAffineApplyToPointF> c) {
    gdPointF point{c.read<1>(), c.read<2>()}, moved;
    Affine m = c.read<3>();
    gdAffineApplyToPointF(&moved, &point, m.data());
    return Numbers(c, {moved.x, moved.y});
}

// GdAffineExpansion(matrix) -> the square root of the determinant's size
int AffineExpansion(Args<fn::GdAffineExpansion> c) {
    Affine m = c.read<1>();
    return Numbers(c, {gdAffineExpansion(m.data())});
}

// GdAffineRectilinear(matrix) -> 1 or 0
int AffineRectilinear(Args<fn::GdAffineRectilinear> c) {
    Affine m = c.read<1>();
    return c.value(gdAffineRectilinear(m.data()));
}

// GdAffineEqual(m1, m2) -> 1 or 0
int AffineEqual(Args<fn::GdAffineEqual> c) {
    Affine first = c.read<1>(), second = c.read<2>();
    return c.value(gdAffineEqual(first.data(), second.data()));
}

// GdTransformAffineBoundingBox(width, height, matrix) -> "x y width height"
int TransformAffineBoundingBox(Args<fn::GdTransformAffineBoundingBox> c) {
    int width = c.read<1>(), height = c.read<2>();
    Affine m = c.read<3>();
    gdRect box = BoundingBox(c, 3, m, width, height);
    return c.text(std::to_string(box.x) + " " + std::to_string(box.y) + " " +
                  std::to_string(box.width) + " " + std::to_string(box.height));
}

// GdTransformAffineGetImage(image, matrix [, x, y, width, height]) -> handle or ""
// gd's own construction, made here: a true-colour image of the bounding
// box of the transformed part, without blending, alpha saved, and gd's copy
// into it with the box's corner at 0, 0 (where gd's copy writes rightly).
// gd's own would size the image by the whole area, however much of it lies
// beyond the image.
int TransformAffineGetImage(Args<fn::GdTransformAffineGetImage> c) {
    gdImagePtr im = c.read<1>();
    Affine m = c.read<2>();
    gdRect area = Area(c, im);
    Invertible(c, 2, m);
    gdRect part = Within(im, area);
    if (part.width == 0) return c.created(nullptr);
    Affine moved = FromPart(area, part, m);
    gdRect box = BoundingBox(c, 2, moved, part.width, part.height);
    if (box.width == 0 || box.height == 0) return c.created(nullptr);  // thinner than a pixel
    if (!Allocatable(box.width, box.height))
        c.refuse(0, std::to_string(box.width) + " x " + std::to_string(box.height) +
                        " is too large for an image");
    c.withinBudget(uint64_t(box.width), uint64_t(box.height));
    Readable source(im, nullptr);
    Image result(source.get() ? gdImageCreateTrueColor(box.width, box.height) : nullptr);
    if (!result) return c.created(nullptr);
    gdImageAlphaBlending(result.get(), 0);
    gdImageSaveAlpha(result.get(), 1);
    Affine placed = Concatenated(moved, Translation(-box.x, -box.y));
    gdTransformAffineCopy(result.get(), 0, 0, source.get(), &part, placed.data());
    return c.created(result.release());
}

// GdTransformAffineCopy(dst, dstX, dstY, src, srcX, srcY, srcW, srcH, matrix) -> ""
// gd's copy visits every pixel of the transformed region's bounding box,
// from its left edge to as far right of 0 as that edge lies left of it (and
// the same downwards): the box is moved to start at 0, 0, gd's offset
// moved by as much, and the box may have as many pixels as the budget
// allows an image (a larger one could only make gd run long).
int TransformAffineCopy(Args<fn::GdTransformAffineCopy> c) {
    gdImagePtr dst = c.read<1>();
    int dstX = c.read<2>(), dstY = c.read<3>();
    gdImagePtr src = c.read<4>();
    gdRect area{c.read<5>(), c.read<6>(), c.read<7>(), c.read<8>()};
    Affine m = c.read<9>();
    Invertible(c, 9, m);
    gdRect part = Within(src, area);
    if (part.width == 0) return c.empty();
    Affine moved = FromPart(area, part, m);
    gdRect box = BoundingBox(c, 9, moved, part.width, part.height);
    if (!budget::Within(uint64_t(box.width), uint64_t(box.height)))
        c.refuse(9, "takes the region to " + budget::Area(uint64_t(box.width), uint64_t(box.height)) +
                        ", which gd visits one by one: more than " + budget::Named());
    int64_t left = int64_t(dstX) + box.x, top = int64_t(dstY) + box.y;
    if (left >= gdImageSX(dst) || top >= gdImageSY(dst) || left + box.width < 0 || top + box.height < 0)
        return c.empty();  // wholly beyond the destination
    Readable source(src, dst);
    if (!source.get()) return c.empty();
    Affine placed = Concatenated(moved, Translation(-box.x, -box.y));
    Replacing replacing(dst);
    gdTransformAffineCopy(dst, int(left), int(top), source.get(), &part, placed.data());
    return c.empty();
}
