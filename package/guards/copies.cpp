#include "copies.h"

#include <algorithm>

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
