#include "copies.h"

#include <algorithm>
#include <cstdlib>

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
