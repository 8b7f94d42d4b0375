// Drawing settings (brush, tile, style, interlace) and image queries.
#include "functions.h"
#include "images.h"

#include <string>

namespace {

// A style gd can draw: at least one element, and none that makes gd take
// the next element in its place (it reads past the style's end from the last).
std::vector<int> Style(Call& c, int n) {
    std::vector<int> style = c.colours(n);
    if (!c.ok()) return style;
    std::string stem = c.text(n);
    if (style.empty()) c.refuse(n, "counts 0 in " + stem + "0; a style needs at least one element");
    for (size_t i = 0; c.ok() && i < style.size(); ++i) {
        if (style[i] == gdStyled || style[i] == gdStyledBrushed)
            c.refuse(n, "has " + std::string(style[i] == gdStyled ? "GDSTYLED" : "GDBSTYLEDBRUSH") +
                            " in " + stem + std::to_string(i + 1) +
                            ", which cannot be an element of a style");
    }
    return style;
}

}  // namespace

// GdImageSetBrush(image, brush) -> ""
int ImageSetBrush(Call& c) {
    uint32_t image = c.handle(1), brush = c.handle(2);
    if (!c.ok()) return c.reject();
    images::SetBrush(image, brush);
    return c.empty();
}

// GdImageSetTile(image, tile) -> ""
int ImageSetTile(Call& c) {
    uint32_t image = c.handle(1), tile = c.handle(2);
    if (!c.ok()) return c.reject();
    images::SetTile(image, tile);
    return c.empty();
}

// GdImageSetStyle(image, colour stem) -> ""
int ImageSetStyle(Call& c) {
    gdImagePtr im = c.image(1);
    std::vector<int> style = Style(c, 2);
    if (!c.ok()) return c.reject();
    gdImageSetStyle(im, style.data(), int(style.size()));
    return c.empty();
}

// GdImageInterlace(image, value) -> ""
int ImageInterlace(Call& c) {
    gdImagePtr im = c.image(1);
    int interlace = c.number(2);
    if (!c.ok()) return c.reject();
    gdImageInterlace(im, interlace);
    return c.empty();
}

int ImageGetWidth(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageSX(im); });
}
int ImageGetHeight(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageSY(im); });
}
int ImageGetInterlaced(Call& c) {
    return ImageNumber(c, [](gdImagePtr im) { return gdImageGetInterlaced(im); });
}

// GdImageBoundsSafe(image, x, y) -> 1 inside the image, else 0
int ImageBoundsSafe(Call& c) {
    gdImagePtr im = c.image(1);
    int x = c.number(2), y = c.number(3);
    if (!c.ok()) return c.reject();
    return c.value(gdImageBoundsSafe(im, x, y));
}
