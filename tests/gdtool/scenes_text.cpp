// Text scenes: what the programs of tests/e2e/text.cases draw through
// korvid, drawn here with the same gd calls. A comment gives the argument
// that the program passes where it differs from the value gd is given.
#include "gdtool.h"

#include <gdfontg.h>
#include <gdfontl.h>
#include <gdfontmb.h>
#include <gdfonts.h>
#include <gdfontt.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned char* Text(const char* text) {
    return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

gdImagePtr Builtin() {
    gdImagePtr im = gdImageCreate(160, 100);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 200, 0, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 200);
    gdImageFilledRectangle(im, 100, 0, 159, 30, blue);

    gdImageChar(im, gdFontGetGiant(), 2, 2, 'A', black);               // 'ABC'
    gdImageChar(im, gdFontGetGiant(), 12, 2, 0, black);                // ''
    gdImageChar(im, gdFontGetLarge(), 22, 2, 0xE9, red);               // 'E9'x
    gdImageChar(im, gdFontGetLarge(), 31, 2, 0xFF, red);               // 'FF'x
    gdImageCharUp(im, gdFontGetMediumBold(), 42, 16, 'Z', black);      // 'Zq'
    gdImageCharUp(im, gdFontGetSmall(), 58, 16, 0xE9, red);            // 'E9'x || 'A'
    gdImageChar(im, gdFontGetTiny(), 104, 4, 'Q', 0);                  // colour 'none'

    gdImageString(im, gdFontGetSmall(), 2, 20, Text("AB"), black);     // 'AB' '00'x 'CD'
    gdImageString(im, gdFontGetTiny(), 2, 36, Text("tiny"), red);      // font 'gdfonttiny'
    gdImageString(im, gdFontGetSmall(), 2, 46, Text("small"), blue);   // font 'GDFONTS'
    gdImageString(im, gdFontGetLarge(), 2, 60, Text("large"), black);  // font ''
    gdImageString(im, gdFontGetMediumBold(), 130, 40, Text("Hello"), black);
    gdImageString(im, gdFontGetGiant(), 104, 14, Text("\xE9t\xFF"), 0);
    gdImageStringUp(im, gdFontGetGiant(), 70, 60, Text("Up"), red);    // 'Up' '00'x 'X'
    gdImageStringUp(im, gdFontGetTiny(), 90, 8, Text("Hello"), black);
    return im;
}

gdImagePtr Builtin16() {
    gdImagePtr im = gdImageCreate(120, 40);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 200, 0, 0);
    unsigned short h[] = {72, 0};               // 72, 0, 73
    unsigned short a[] = {65, 0};               // 65601
    unsigned short gap[] = {65, 300, 66, 0};    // 300 has no glyph
    unsigned short high[] = {0xE9, 0xFF, 0};
    unsigned short hi[] = {72, 105, 0};
    unsigned short abc[] = {65, 66, 67, 0};
    // The program's empty stem draws nothing.
    gdImageString16(im, gdFontGetGiant(), 2, 2, h, black);
    gdImageString16(im, gdFontGetGiant(), 20, 2, a, black);
    gdImageString16(im, gdFontGetGiant(), 40, 2, gap, black);
    gdImageString16(im, gdFontGetLarge(), 80, 2, high, red);
    gdImageStringUp16(im, gdFontGetSmall(), 2, 38, hi, red);
    gdImageStringUp16(im, gdFontGetTiny(), 100, 6, abc, black);
    gdImageString16(im, gdFontGetTiny(), 110, 20, abc, black);
    return im;
}

// The font the cases name {font}; they hand it over in KORVID_FONT.
const char* Font() {
    const char* font = getenv("KORVID_FONT");
    if (!font) fputs("gdtool: the text scenes need KORVID_FONT\n", stderr);
    return font;
}

const char* TrueType(gdImagePtr im, int colour, double size, double angle, int x, int y,
                     const char* text) {
    int box[8];
    return gdImageStringTTF(im, box, colour, const_cast<char*>(Font()), size, angle, x, y,
                            const_cast<char*>(text));
}

gdImagePtr TrueTypeScene() {
    if (!Font()) return nullptr;
    gdImagePtr im = gdImageCreate(200, 100);
    gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 200, 0, 0);
    int green = gdImageColorAllocate(im, 0, 150, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 200);
    gdImageColorAllocate(im, 128, 128, 128);
    gdImageFilledRectangle(im, 150, 70, 199, 99, black);
    const char* failed = nullptr;
    auto draw = [&](const char* error) { failed = failed ? failed : error; };
    draw(TrueType(im, black, 12, 0, 5, 20, "Hello"));
    draw(TrueType(im, gdTiled, 14, 0, 5, 45, "Tiled"));        // GDTILED
    draw(TrueType(im, blue, 12, 0.5, 90, 60, "Turn"));         // '12pt', '0.5rad'
    draw(TrueType(im, red, 10, 1.5708, 185, 60, "Up"));
    draw(TrueType(im, 300, 12, 0, 5, 90, "None"));
    draw(TrueType(im, 0, 12, 0, 152, 90, "Zero"));             // colour '-7'
    TrueType(im, black, 0, 0, 60, 90, "Tiny");                 // size 'abc'
    draw(TrueType(im, green, 12, 0, -1, 70, "Edge"));          // x 4294967295
    // The program's texts at angle 1e999 and at x 2147483647 are not drawn.
    if (failed) {
        fprintf(stderr, "gdtool: %s\n", failed);
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

Scene builtin("text-builtin", Builtin);
Scene builtin16("text-16", Builtin16);
Scene trueType("text-ttf", TrueTypeScene);

}  // namespace
