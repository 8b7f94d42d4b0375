// Copying rectangles between images (plain, resized, merged), palettes,
// and comparing images.
#include "copies.h"
#include "functions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// gd walks every pixel of a copied span, also those that land outside the
// destination, and its loop ends (from + length) overflow near INT_MAX. A
// span longer than both images together can only reach that far, so it is
// cut to the part whose destination is on the image. Returns false when
// nothing of it lands there, and for an empty span (a length past 2^31
// arrives negative, and gd's loop end from + length then overflows below
// INT_MIN; gd would copy nothing of it anyway).
bool Clip(int& from, int& to, int& length, int fromSize, int toSize) {
    int64_t first = from, target = to, n = length;
    if (n <= 0) return false;
    if (n <= int64_t(fromSize) + toSize && first + n <= INT_MAX && target + n <= INT_MAX)
        return true;
    if (target < 0) {  // skip what lands left of (or above) the destination
        first -= target;
        n += target;
        target = 0;
    }
    n = std::min({n, int64_t(toSize) - target, int64_t(INT_MAX) - first});
    if (n <= 0 || first > INT_MAX) return false;
    from = int(first), to = int(target), length = int(n);
    return true;
}

bool Fits(int64_t value) { return value <= INT_MAX; }

// Whether two spans of the length at from and to share a pixel.
bool Overlap(int from, int to, int length) {
    return length > 0 && std::abs(int64_t(from) - to) < length;
}

// Into a true-colour image gd packs each colour of a palette source into
// an int by shifting its components: entries beyond gd's colours (a
// program may allocate components up to 2^30) overflow it.
void Packable(Reply& c, gdImagePtr dst, gdImagePtr src) {
    if (gdImageTrueColor(dst) && !InGdColours(src))
        c.refuse(2, "has palette entries beyond gd's colours (0 to 255, alpha to 127), which a "
                    "true-colour image cannot take");
}

// gd blends each colour channel (0 to 255) as source x percentage plus
// destination x (100 - percentage), over 100, in int arithmetic and keeps
// the result as a palette channel. Beyond a few million percent (or past
// 2^31, which arrives as a negative int) those ints overflow; values above
// 100 that stay within them reach gd unchanged.
//
// A palette channel need not lie within 0 to 255, though: an allocated
// component may be up to 2^30 - 1, and a merge beyond 100 per cent keeps
// what it computes, also below 0. gd converts the blend to an int and
// subtracts palette channels from it in int as it resolves the colour,
// so the blend must stay within +-(2^30 - 1) for the largest channel of
// either palette (an earlier merge by millions of per cent made channels
// that the next one multiplies past the int).
constexpr int64_t MaxChannel = (1 << 30) - 1;

int64_t LargestChannel(gdImagePtr im) {
    int64_t largest = gdRedMax;
    if (gdImageTrueColor(im)) return largest;  // packed: 8 bits each
    for (int i = 0; i < gdMaxColors; ++i)  // every entry: a pixel may hold any index
        for (int64_t channel : {im->red[i], im->green[i], im->blue[i]})
            largest = std::max(largest, channel < 0 ? -channel : channel);
    return largest;
}

bool Blends(int percentage, gdImagePtr dst, gdImagePtr src) {
    int64_t p = percentage;
    int64_t spread = (p < 0 ? -p : p) + (p > 100 ? p - 100 : 100 - p);
    return Fits(255 * spread) &&
           std::max(LargestChannel(dst), LargestChannel(src)) * spread / 100 <= MaxChannel;
}

// dst, src, dstX, dstY, srcX, srcY, w, h [, percentage] -> "": a plain copy
// without merge, else the merge.
template <typename Copy>
int CopyOrMerge(Copy c, void (*merge)(gdImagePtr, gdImagePtr, int, int, int, int, int, int, int)) {
    gdImagePtr dst = c.template read<1>(), src = c.template read<2>();
    int dstX = c.template read<3>(), dstY = c.template read<4>();
    int srcX = c.template read<5>(), srcY = c.template read<6>();
    int w = c.template read<7>(), h = c.template read<8>();
    int percentage = 0;
    if constexpr (Copy::Count == 9) percentage = c.template read<9>();
    if (merge && !Blends(percentage, dst, src)) c.refuse(9, "is too large to blend");
    // Merged in grey into an overlapping part of itself, an image's pixels
    // are read after gd has written them: beyond 0 to 100 per cent each
    // blend grows on the last.
    if (merge == gdImageCopyMergeGray && dst == src && (percentage < 0 || percentage > 100) &&
        Overlap(srcX, dstX, w) && Overlap(srcY, dstY, h))
        c.refuse(9, "is not from 0 to 100, as it must be to merge an image in grey into an "
                    "overlapping part of itself");
    // Into a true-colour destination gd packs the blended components as
    // they come; beyond 100 per cent they leave 0 to 255 and spill into
    // the neighbouring components (and their sum out of the int).
    if (merge && gdImageTrueColor(dst) && percentage > 100)
        c.refuse(9, "is more than 100, which blends a true-colour image out of its colours");
    Packable(c, dst, src);
    if (Clip(srcX, dstX, w, gdImageSX(src), gdImageSX(dst)) &&
        Clip(srcY, dstY, h, gdImageSY(src), gdImageSY(dst))) {
        if (merge)
            merge(dst, src, dstX, dstY, srcX, srcY, w, h, percentage);
        else
            gdImageCopy(dst, src, dstX, dstY, srcX, srcY, w, h);
    }
    return c.empty();
}

}  // namespace

int CopyRectangle(Args<fn::GdImageCopyMerge> c,
                  void (*merge)(gdImagePtr, gdImagePtr, int, int, int, int, int, int, int)) {
    return CopyOrMerge(c, merge);
}

// comparison flags -> 1 when the function's bit is set
int ComparisonFlag(Args<fn::GdImageDifferent> c, int bit) {
    int flags = c.read<1>();
    return c.value((flags & bit) ? 1 : 0);
}

int ImageCopy(Args<fn::GdImageCopy> c) { return CopyOrMerge(c, nullptr); }

namespace {

// gd's resized copy scales with int products of the sizes and, for each
// of the dstH rows, walks the srcW source pixels and sets the dstW
// destination pixels; sizes for which those overflow are refused (a 1 x 1
// source stretched over 2147483647 x 2147483647 would otherwise run for
// ever).
void Resizable(Reply& c, int dstX, int dstY, int srcX, int srcY, int dstW, int dstH, int srcW,
               int srcH) {
    int64_t dw = dstW, dh = dstH, sw = srcW, sh = srcH;
    if (Fits(dw * sw) && Fits(dh * sh) && Fits(dh * (sw + dw)) && Fits(dstX + dw) &&
        Fits(dstY + dh) && Fits(srcX + sw) && Fits(srcY + sh))
        return;
    c.refuse(0, std::to_string(dstW) + " x " + std::to_string(dstH) + " at " +
                    std::to_string(dstX) + ", " + std::to_string(dstY) + " from " +
                    std::to_string(srcW) + " x " + std::to_string(srcH) + " at " +
                    std::to_string(srcX) + ", " + std::to_string(srcY) + " is too large to scale");
}

}  // namespace

// GdImageCopyResized(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH) -> ""
// An empty rectangle copies nothing, so gd is not called for it: for a
// source size of 0 or less it would only warn, and for a negative
// destination width add palette entries that it never draws (sizes past
// 2^31 arrive negative).
int ImageCopyResized(Args<fn::GdImageCopyResized> c) {
    gdImagePtr dst = c.read<1>(), src = c.read<2>();
    int dstX = c.read<3>(), dstY = c.read<4>(), srcX = c.read<5>(), srcY = c.read<6>();
    int dstW = c.read<7>(), dstH = c.read<8>(), srcW = c.read<9>(), srcH = c.read<10>();
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return c.empty();
    Resizable(c, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH);
    Packable(c, dst, src);
    gdImageCopyResized(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH);
    return c.empty();
}

// GdImageCopyResampled(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH) -> ""
// Into a palette image gd makes a resized copy instead, with its limits.
// An empty rectangle copies nothing (gd would paint an empty source as
// opaque black).
int ImageCopyResampled(Args<fn::GdImageCopyResampled> c) {
    gdImagePtr dst = c.read<1>(), src = c.read<2>();
    int dstX = c.read<3>(), dstY = c.read<4>(), srcX = c.read<5>(), srcY = c.read<6>();
    int dstW = c.read<7>(dst), dstH = c.read<8>(dst);
    int srcW = c.read<9>(src), srcH = c.read<10>(src);
    if (dstW == 0 || dstH == 0 || srcW == 0 || srcH == 0) return c.empty();
    if (!gdImageTrueColor(dst)) Resizable(c, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH);
    Packable(c, dst, src);
    gdImageCopyResampled(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH);
    return c.empty();
}

// GdImagePaletteCopy(dst, src) -> ""
int ImagePaletteCopy(Args<fn::GdImagePaletteCopy> c) {
    gdImagePtr dst = c.read<1>(), src = c.read<2>();
    gdImagePaletteCopy(dst, src);
    return c.empty();
}

// GdImageCompare(first, second) -> gd's comparison flags
int ImageCompare(Args<fn::GdImageCompare> c) {
    gdImagePtr first = c.read<1>(), second = c.read<2>();
    return c.value(gdImageCompare(first, second));
}
