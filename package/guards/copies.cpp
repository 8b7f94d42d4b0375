#include "copies.h"

#include "call.h"

#include <gd_errors.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <iterator>

// gdImageClone copies the polygon buffer's size but not the buffer, and
// writes through the null one of the copy (every filled polygon leaves a
// buffer); it copies brush and tile with itself, which recurses for ever
// when an image is its own brush or tile (or through any loop of them)
// and leaks the copies otherwise; and it leaves out the transparent
// colour, the thickness and the palette quantization's maximum quality.
// So it is handed the image with those fields set aside, and the copy gets
// the three settings afterwards.
gdImagePtr Duplicate(gdImagePtr im) {
    gdImagePtr brush = im->brush, tile = im->tile;
    int polygon = im->polyAllocated;
    im->brush = im->tile = nullptr;
    im->polyAllocated = 0;
    gdImagePtr copy = gdImageClone(im);
    im->brush = brush, im->tile = tile;
    im->polyAllocated = polygon;
    if (!copy) return nullptr;
    copy->transparent = im->transparent;
    copy->thick = im->thick;
    copy->paletteQuantizationMaxQuality = im->paletteQuantizationMaxQuality;
    return copy;
}

gdImagePtr TrueColourDuplicate(gdImagePtr im) {
    Image copy(Duplicate(im));
    if (!copy) return nullptr;
    ClampPalette(copy.get());
    if (!gdImagePaletteToTrueColor(copy.get())) return nullptr;
    return copy.release();
}

// As gd's own conversion in place does it: the true-colour rows freed,
// palette rows in their place, and the image no longer true colour. gd
// allocates with the C library (gdFree is its free).
bool TakePalette(gdImagePtr im, gdImagePtr palette) {
    auto rows = static_cast<unsigned char**>(calloc(size_t(im->sy), sizeof(unsigned char*)));
    for (int y = 0; rows && y < im->sy; ++y) {
        rows[y] = static_cast<unsigned char*>(malloc(size_t(im->sx)));
        if (!rows[y]) {
            for (int i = 0; i < y; ++i) free(rows[i]);
            free(rows);
            rows = nullptr;
        }
    }
    if (!rows) return false;
    for (int y = 0; y < im->sy; ++y) {
        std::copy_n(palette->pixels[y], im->sx, rows[y]);
        gdFree(im->tpixels[y]);
    }
    gdFree(im->tpixels);
    im->tpixels = nullptr;
    im->pixels = rows;
    im->trueColor = 0;
    std::copy_n(palette->red, gdMaxColors, im->red);
    std::copy_n(palette->green, gdMaxColors, im->green);
    std::copy_n(palette->blue, gdMaxColors, im->blue);
    std::copy_n(palette->alpha, gdMaxColors, im->alpha);
    std::copy_n(palette->open, gdMaxColors, im->open);
    im->colorsTotal = palette->colorsTotal;
    im->transparent = palette->transparent;
    return true;
}

bool InGdColours(gdImagePtr im) {
    if (gdImageTrueColor(im)) return true;
    for (int i = 0; i < gdMaxColors; ++i)
        if (unsigned(im->red[i]) > 255 || unsigned(im->green[i]) > 255 || unsigned(im->blue[i]) > 255 ||
            unsigned(im->alpha[i]) > gdAlphaMax)
            return false;
    return true;
}

void ClampPalette(gdImagePtr im) {
    if (gdImageTrueColor(im)) return;
    for (int i = 0; i < gdMaxColors; ++i) {
        im->red[i] = std::clamp(im->red[i], 0, 255);
        im->green[i] = std::clamp(im->green[i], 0, 255);
        im->blue[i] = std::clamp(im->blue[i], 0, 255);
        im->alpha[i] = std::clamp(im->alpha[i], 0, gdAlphaMax);
    }
}

namespace {

// gd's messages but its notices, while one of these lives: gd's NeuQuant
// reports the start and end of its learning at every call.
class NoNotices {
public:
    NoNotices() { gdSetErrorMethod(Said); }
    ~NoNotices() { gdSetErrorMethod(GdMessage); }
    NoNotices(const NoNotices&) = delete;
    NoNotices& operator=(const NoNotices&) = delete;

private:
    static void Said(int priority, const char* format, va_list args) {
        if (priority != GD_NOTICE) GdMessage(priority, format, args);
    }
};

// The distance of palette entry i from a colour by NeuQuant's own
// measure: the sum of the differences of the four channels.
int Distance(gdImagePtr palette, int i, int red, int green, int blue, int alpha) {
    return std::abs(palette->red[i] - red) + std::abs(palette->green[i] - green) +
           std::abs(palette->blue[i] - blue) + std::abs(palette->alpha[i] - alpha);
}

// gd's NeuQuant finds a pixel's entry from an index by green, whose last
// groups point at unused (zero) entries of its network while the palette
// has fewer than 256 colours: a pixel whose red, blue and alpha are 0 and
// whose green is at or above the palette's highest green then goes to
// entry 0, whatever that is. Each such pixel gets the nearest entry
// instead, where gd's is farther.
void MendGreens(gdImagePtr im, gdImagePtr palette) {
    int nearest[256];
    std::fill(std::begin(nearest), std::end(nearest), -1);
    for (int y = 0; y < im->sy; ++y)
        for (int x = 0; x < im->sx; ++x) {
            int c = im->tpixels[y][x];
            if (gdTrueColorGetRed(c) || gdTrueColorGetBlue(c) || gdTrueColorGetAlpha(c)) continue;
            int green = gdTrueColorGetGreen(c);
            if (nearest[green] < 0) {
                nearest[green] = 0;
                for (int i = 1; i < palette->colorsTotal; ++i)
                    if (Distance(palette, i, 0, green, 0, 0) < Distance(palette, nearest[green], 0, green, 0, 0))
                        nearest[green] = i;
            }
            unsigned char& pixel = palette->pixels[y][x];
            if (Distance(palette, pixel, 0, green, 0, 0) > Distance(palette, nearest[green], 0, green, 0, 0))
                pixel = static_cast<unsigned char>(nearest[green]);
        }
}

}  // namespace

gdImagePtr NeuQuantCopy(gdImagePtr im, int colours, int sample) {
    Image palette;
    {
        NoNotices quiet;
        palette.reset(gdImageNeuQuant(im, colours, sample));
    }
    if (!palette) return nullptr;
    ClampPalette(palette.get());
    MendGreens(im, palette.get());
    return palette.release();
}
