// korvid's own: what programs reach for that gd has no function for. The
// colour of a palette entry set in place, the orientation that a JPEG's
// EXIF data, or an AVIF's or HEIF's irot and imir, name
// (GdImageCreateFromFile turns by it), and an image's format and size read
// from its header (by reading.cpp's readers).
#include "functions.h"
#include "images.h"

namespace {

// 1 to 8; 1 where the data names none (also data of other formats).
int Orientation(Reply& c, const Source& data) {
    int orientation = ShownOrientation(data);
    return c.value(orientation ? orientation : 1);
}

}  // namespace

// GdImageColorSet(image, index, red, green, blue [, alpha]) -> ""
// Every pixel of the entry shows the new colour. An omitted alpha keeps
// the entry's (a transparent entry stays transparent); the entry counts as
// in use from now on, so that no allocation takes it from the pixels that
// show it. gd maps a palette brush's or tile's colours into a palette
// image when it is set: the settings that the image takes part in are
// made again.
int ImageColorSet(Args<fn::GdImageColorSet> c) {
    Live im = c.read<1>();
    int index = c.read<2>(im.image);
    int red = c.read<3>(), green = c.read<4>(), blue = c.read<5>();
    int alpha = c.optional<6>(im->alpha[index]);
    im->red[index] = red;
    im->green[index] = green;
    im->blue[index] = blue;
    im->alpha[index] = alpha;
    im->open[index] = 0;
    images::Converted(im.handle);
    return c.empty();
}

// GdImageOrientationFromFile(file) -> 1 to 8
int ImageOrientationFromFile(Args<fn::GdImageOrientationFromFile> c) {
    return Orientation(c, c.read<1>());
}

// GdImageOrientationFromString(data) -> 1 to 8
int ImageOrientationFromString(Args<fn::GdImageOrientationFromString> c) {
    return Orientation(c, c.read<1>());
}

// GdImageInfoFromFile(file) -> "FORMAT WIDTH HEIGHT" or ""
int ImageInfoFromFile(Args<fn::GdImageInfoFromFile> c) { return Information(c, c.read<1>()); }

// GdImageInfoFromString(data) -> "FORMAT WIDTH HEIGHT" or ""
int ImageInfoFromString(Args<fn::GdImageInfoFromString> c) { return Information(c, c.read<1>()); }
