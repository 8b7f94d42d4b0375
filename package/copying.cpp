// Copying rectangles between images (plain, resized, merged), palettes,
// and comparing images.
#include "functions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

// gd blends each colour channel (0 to 255) as source x percentage plus
// destination x (100 - percentage), over 100, in int arithmetic and keeps
// the result as a palette channel. Beyond a few million percent (or past
// 2^31, which arrives as a negative int) those ints overflow; values above
// 100 that stay within them reach gd unchanged.
bool Blends(int percentage) {
    int64_t p = percentage;
    return Fits(255 * ((p < 0 ? -p : p) + (p > 100 ? p - 100 : 100 - p)));
}

}  // namespace

// dst, src, dstX, dstY, srcX, srcY, w, h [, percentage] -> "": a plain copy
// without merge, else the merge.
int CopyRectangle(Call& c, void (*merge)(gdImagePtr, gdImagePtr, int, int, int, int, int, int, int)) {
    gdImagePtr dst = c.image(1), src = c.image(2);
    int dstX = c.number(3), dstY = c.number(4), srcX = c.number(5), srcY = c.number(6);
    int w = c.number(7), h = c.number(8);
    int percentage = merge ? c.number(9) : 0;
    if (!c.ok()) return c.reject();
    if (merge && !Blends(percentage)) {
        c.refuse(9, "is too large to blend");
        return c.reject();
    }
    if (Clip(srcX, dstX, w, gdImageSX(src), gdImageSX(dst)) &&
        Clip(srcY, dstY, h, gdImageSY(src), gdImageSY(dst))) {
        if (merge)
            merge(dst, src, dstX, dstY, srcX, srcY, w, h, percentage);
        else
            gdImageCopy(dst, src, dstX, dstY, srcX, srcY, w, h);
    }
    return c.empty();
}

// comparison flags -> 1 when the function's bit is set
int ComparisonFlag(Call& c, int bit) {
    int flags = c.number(1);
    if (!c.ok()) return c.reject();
    return c.value((flags & bit) ? 1 : 0);
}

int ImageCopy(Call& c) { return CopyRectangle(c, nullptr); }

// GdImageCopyResized(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH) -> ""
// gd scales with int products of the sizes and, for each of the dstH rows,
// walks the srcW source pixels and sets the dstW destination pixels; sizes
// for which those overflow are refused (a 1 x 1 source stretched over
// 2147483647 x 2147483647 would otherwise run for ever). An empty
// rectangle copies nothing, so gd is not called for it: for a source size
// of 0 or less it would only warn, and for a negative destination width
// add palette entries that it never draws (sizes past 2^31 arrive
// negative).
int ImageCopyResized(Call& c) {
    gdImagePtr dst = c.image(1), src = c.image(2);
    int dstX = c.number(3), dstY = c.number(4), srcX = c.number(5), srcY = c.number(6);
    int dstW = c.number(7), dstH = c.number(8), srcW = c.number(9), srcH = c.number(10);
    if (!c.ok()) return c.reject();
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return c.empty();
    int64_t dw = dstW, dh = dstH, sw = srcW, sh = srcH;
    if (!Fits(dw * sw) || !Fits(dh * sh) || !Fits(dh * (sw + dw)) || !Fits(dstX + dw) ||
        !Fits(dstY + dh) || !Fits(srcX + sw) || !Fits(srcY + sh)) {
        c.refuse(0, std::to_string(dstW) + " x " + std::to_string(dstH) + " at " +
                        std::to_string(dstX) + ", " + std::to_string(dstY) + " from " +
                        std::to_string(srcW) + " x " + std::to_string(srcH) + " at " +
                        std::to_string(srcX) + ", " + std::to_string(srcY) +
                        " is too large to scale");
        return c.reject();
    }
    gdImageCopyResized(dst, src, dstX, dstY, srcX, srcY, dstW, dstH, srcW, srcH);
    return c.empty();
}

// GdImagePaletteCopy(dst, src) -> ""
int ImagePaletteCopy(Call& c) {
    gdImagePtr dst = c.image(1), src = c.image(2);
    if (!c.ok()) return c.reject();
    gdImagePaletteCopy(dst, src);
    return c.empty();
}

// GdImageCompare(first, second) -> gd's comparison flags
int ImageCompare(Call& c) {
    gdImagePtr first = c.image(1), second = c.image(2);
    if (!c.ok()) return c.reject();
    return c.value(gdImageCompare(first, second));
}

