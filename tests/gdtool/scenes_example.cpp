// The scenes of the examples in examples/, drawn with gd directly.
#include "gdtool.h"

#include <gdfontmb.h>
#include <gdfontt.h>

#include <vector>

namespace {

// Draws two small pictures with gd and pairs each drawing function with a name in a static Scene
// object. Each function creates a palette image, allocates its background first, because gd shows
// index 0 wherever nothing is drawn, then paints in order and returns an image that its caller
// must destroy. The second picture also sets styles, brushes and a tile on the image. These stay
// in force until replaced, so each must be set before the drawing calls that use it.
gdImagePtr Hello() {
    gdImagePtr im = gdImageCreate(200, 120);
    gdImageColorAllocate(im, 255, 255, 255);
    int navy = gdImageColorAllocate(im, 20, 40, 120);
    int gold = gdImageColorAllocate(im, 240, 180, 20);
    int red = gdImageColorAllocate(im, 200, 30, 30);
    gdImageRectangle(im, 0, 0, 199, 119, navy);
    gdImageFilledRectangle(im, 20, 60, 60, 100, gold);
    gdImageArc(im, 130, 60, 80, 80, 0, 360, red);
    // The fill spreads from the circle's centre to pixels of other colours, so the closed outline
    // must be there first.
    gdImageFill(im, 130, 60, red);
    gdPoint triangle[] = {{20, 55}, {40, 20}, {60, 55}};
    gdImageFilledPolygon(im, triangle, 3, navy);
    gdImageLine(im, 10, 110, 190, 110, navy);
    return im;
}

Scene hello("hello", Hello);

// The scene of examples/patterns.rexx: a line style, a brush and a tile.

// n copies of one style element.
std::vector<int> Repeat(int element, int n) { return std::vector<int>(size_t(n), element); }

// gd copies the array, so the vector may go when this returns.
void SetStyle(gdImagePtr im, std::vector<int> style) {
    gdImageSetStyle(im, style.data(), int(style.size()));
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

gdImagePtr Patterns() {
    gdImagePtr im = gdImageCreate(600, 250);
    gdImageColorAllocate(im, 250, 249, 246);
    int ink = gdImageColorAllocate(im, 44, 48, 56);
    int rule = gdImageColorAllocate(im, 210, 208, 202);
    int red = gdImageColorAllocate(im, 204, 60, 52);
    int blue = gdImageColorAllocate(im, 44, 96, 176);
    int green = gdImageColorAllocate(im, 48, 140, 84);
    const char* titles[] = {"GDSTYLED", "GDBRUSHED", "GDTILED"};
    // Panels are 200 wide: the frames span x 6 to 193, 206 to 393 and 406 to 593.
    for (int n = 0; n < 3; ++n) {
        int x = 200 * n;
        gdImageRectangle(im, x + 6, 6, x + 193, 243, rule);
        gdImageString(im, gdFontGetMediumBold(), x + 16, 16,
                      reinterpret_cast<unsigned char*>(const_cast<char*>(titles[n])), ink);
    }
    // A style element with this value leaves its pixel as it was.
    const int T = gdTransparent;

    // Styles.
    SetStyle(im, Join(Repeat(ink, 8), Repeat(T, 4)));
    gdImageLine(im, 20, 50, 180, 50, gdStyled);
    SetStyle(im, {red, T, T});
    gdImageLine(im, 20, 66, 180, 66, gdStyled);
    SetStyle(im, Join(Repeat(blue, 10), {T, T, T, blue, T, T, T}));
    gdImageLine(im, 20, 82, 180, 82, gdStyled);
    SetStyle(im, Join(Repeat(red, 6), Repeat(blue, 6)));
    gdImageLine(im, 20, 98, 180, 98, gdStyled);
    SetStyle(im, Join(Repeat(green, 5), Repeat(T, 3)));
    gdImageRectangle(im, 24, 120, 104, 226, gdStyled);
    SetStyle(im, {ink, T, T, T});
    gdImageArc(im, 140, 173, 70, 70, 0, 360, gdStyled);

    // Brushes.
    gdImagePtr dot = gdImageCreate(9, 9);
    int clear = gdImageColorAllocate(dot, 255, 255, 255);
    SetTransparent(dot, clear);
    int paint = gdImageColorAllocate(dot, 44, 96, 176);
    gdImageArc(dot, 4, 4, 8, 8, 0, 360, paint);
    gdImageFill(dot, 4, 4, paint);
    // gd maps the brush's colours into the image's palette at this call, so the dot must be
    // finished by now.
    gdImageSetBrush(im, dot);
    int px = 220, py = 70;
    for (int x = 224; x <= 376; x += 4) {
        int step = (x - 220) % 64;
        // A triangle wave of period 64: x = 224 gives step 4 and y = 54, x = 252 gives step 32 and
        // the peak 82, x = 280 gives step 60 and 54 again.
        int y = step < 32 ? 50 + step : 50 + 64 - step;
        gdImageLine(im, px, py, x, y + 20, gdBrushed);
        px = x, py = y + 20;
    }
    gdImageArc(im, 300, 112, 120, 60, 0, 180, gdBrushed);
    gdImagePtr pen = gdImageCreate(5, 5);
    SetTransparent(pen, gdImageColorAllocate(pen, 255, 255, 255));
    gdImageFilledRectangle(pen, 0, 0, 4, 4, gdImageColorAllocate(pen, 204, 60, 52));
    gdImageSetBrush(im, pen);
    // With gdStyledBrushed an element is a switch, not a colour: 1 stamps the brush, so the
    // 5-pixel pen lands every 10 pixels.
    SetStyle(im, Join({1}, Repeat(T, 9)));
    gdImageString(im, gdFontGetTiny(), 230, 170,
                  reinterpret_cast<unsigned char*>(const_cast<char*>("GDBSTYLEDBRUSH")), ink);
    gdImageLine(im, 230, 190, 370, 190, gdStyledBrushed);
    gdImageLine(im, 230, 214, 370, 214, gdStyledBrushed);

    // Tiles.
    gdImagePtr tile = gdImageCreate(16, 16);
    gdImageColorAllocate(tile, 226, 214, 196);
    int brick = gdImageColorAllocate(tile, 178, 84, 60);
    int dark = gdImageColorAllocate(tile, 150, 66, 48);
    // Column 15 and row 7 stay in the background colour as joints.
    gdImageFilledRectangle(tile, 0, 0, 14, 6, brick);
    gdImageFilledRectangle(tile, 0, 8, 6, 14, dark);
    gdImageFilledRectangle(tile, 8, 8, 15, 14, brick);
    gdImageSetTile(im, tile);
    // Tiles are aligned to the image's origin, not the shape: x = 420 starts at tile column 4.
    gdImageFilledRectangle(im, 420, 44, 580, 100, gdTiled);
    gdPoint star[] = {{500, 128}, {512, 156}, {542, 158}, {518, 176}, {528, 206},
                      {500, 188}, {472, 206}, {482, 176}, {458, 158}, {488, 156}};
    gdImageFilledPolygon(im, star, 10, gdTiled);
    gdImagePolygon(im, star, 10, ink);
    gdImageRectangle(im, 420, 44, 580, 100, ink);

    // The settings refer to the images destroyed below.
    im->brush = nullptr;
    im->tile = nullptr;
    gdImageDestroy(tile);
    gdImageDestroy(pen);
    gdImageDestroy(dot);
    return im;
}

Scene patterns("patterns", Patterns);

}  // namespace
