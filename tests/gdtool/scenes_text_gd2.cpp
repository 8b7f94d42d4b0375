// Scenes of tests/e2e/text_gd2.cases: gd 2's TrueType text with options
// and text on a circle, drawn with the gd calls that its programs make
// through korvid. The font comes from KORVID_FONT.
#include "gdtool.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Draws text into gd images, either under different gd options with an outline round each text, or
// bent round a circle. A scene function returns null at once when KORVID_FONT is not set.
// Otherwise it creates its image, draws, and returns the image only if gd reported no error; on an
// error it prints gd's message and destroys the image.
char* Font() {
    char* font = getenv("KORVID_FONT");
    if (!font) fputs("gdtool: the text scenes need KORVID_FONT\n", stderr);
    return font;
}

// Draws the text and the outline of its bounding rectangle.
const char* Boxed(gdImagePtr im, int colour, int outline, double size, double angle, int x,
                  int y, const char* text, gdFTStringExtraPtr options) {
    // The polygon below is drawn even when gd fails, perhaps before filling the box, so the
    // corners start at zero instead of undefined.
    int box[8] = {};
    const char* error = gdImageStringFTEx(im, box, colour, Font(), size, angle, x, y, text, options);
    // gd gives the corners in order round the text and turned with it, so a polygon fits slanted
    // text where an upright rectangle would not.
    gdPoint corners[] = {{box[0], box[1]}, {box[2], box[3]}, {box[4], box[5]}, {box[6], box[7]}};
    gdImagePolygon(im, corners, 4, outline);
    return error;
}

gdImagePtr Options(bool trueColour) {
    if (!Font()) return nullptr;
    gdImagePtr im = trueColour ? gdImageCreateTrueColor(220, 120) : gdImageCreate(220, 120);
    int white = gdImageColorAllocate(im, 255, 255, 255);
    int black = gdImageColorAllocate(im, 0, 0, 0);
    int red = gdImageColorAllocate(im, 200, 0, 0);
    int blue = gdImageColorAllocate(im, 0, 0, 200);
    gdImageFilledRectangle(im, 0, 0, 219, 119, white);
    const char* failed = nullptr;
    // Keeps the first error; later results do not replace it, and the drawing goes on.
    auto draw = [&](const char* error) { failed = failed ? failed : error; };
    draw(Boxed(im, black, red, 12, 0, 5, 20, "AVA Wa", nullptr));                // no options
    gdFTStringExtra noKerning{};
    noKerning.flags = gdFTEX_DISABLE_KERNING;
    draw(Boxed(im, black, red, 12, 0, 90, 20, "AVA Wa", &noKerning));           // KERNING 0
    gdFTStringExtra spaced{};
    spaced.flags = gdFTEX_LINESPACE | gdFTEX_CHARMAP;
    spaced.linespacing = 2.5;
    spaced.charmap = gdFTEX_Unicode;
    draw(Boxed(im, blue, red, 10, 0, 5, 45, "one\ntwo", &spaced));              // LINESPACING, CHARMAP
    gdFTStringExtra wide{};
    // With this flag gd takes both resolutions from the structure, so the ordinary one must be set
    // too.
    wide.flags = gdFTEX_RESOLUTION;
    wide.hdpi = 200;
    wide.vdpi = 96;                                                              // HDPI alone
    draw(Boxed(im, black, blue, 10, 0.3, 6, 110, "wide text", &wide));         // angle 0.3 rad
    gdFTStringExtra tall{};
    tall.flags = gdFTEX_RESOLUTION;
    tall.hdpi = 96;
    tall.vdpi = 180;                                                             // VDPI alone
    draw(Boxed(im, red, blue, 10, 0, 120, 110, "tall", &tall));
    if (failed) {
        fprintf(stderr, "gdtool: %s\n", failed);
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

gdImagePtr Circle() {
    if (!Font()) return nullptr;
    gdImagePtr im = gdImageCreateTrueColor(120, 120);
    gdImageFilledRectangle(im, 0, 0, 119, 119, gdTrueColor(255, 255, 240));
    const char* error = gdImageStringFTCircle(im, 60, 60, 50, 20, 0.8, Font(), 12, (char*)"korvid",
                                              (char*)"gd 2", gdTrueColor(0, 0, 160));
    // Drawn only after a success, as its result would overwrite the first error. Centred at 0,110
    // with radius 30, this circle crosses the left and bottom edges.
    if (!error)
        error = gdImageStringFTCircle(im, 0, 110, 30, 30, 1, Font(), 8, (char*)"edge", (char*)"",
                                      gdTrueColorAlpha(200, 0, 0, 60));
    if (error) {
        fprintf(stderr, "gdtool: %s\n", error);
        gdImageDestroy(im);
        return nullptr;
    }
    return im;
}

gdImagePtr OptionsPalette() { return Options(false); }
gdImagePtr OptionsTrueColour() { return Options(true); }

Scene options("gd2-text-options", OptionsPalette);
Scene optionsTrueColour("gd2-text-options-truecolour", OptionsTrueColour);
Scene circle("gd2-text-circle", Circle);

}  // namespace
