// gdtool: the tests' own direct line to gd, to check korvid against.
//
// Scenes are drawn here with the same gd calls that a test's REXX program
// makes through korvid; the test then compares the two images. Each
// scenes_*.cpp file registers its scenes with a static Scene object.
#pragma once

#include <gd.h>

#include <string>

// Draws a scene and returns the image (owned by the caller), or null.
using SceneFunction = gdImagePtr (*)();

struct Scene {
    Scene(const char* name, SceneFunction draw);
};

// gdImageColorTransparent as korvid makes it: gd resets the alpha of the
// previous transparent entry, which for none (-1) is the field before its
// alpha table, so the new entry is named first.
inline void SetTransparent(gdImagePtr im, int index) {
    if (im->transparent == -1 && index >= 0 && index < gdMaxColors) im->transparent = index;
    gdImageColorTransparent(im, index);
}

// Reads an image file by its extension (.png .jpg .gd .gd2 .xbm .wbmp), as
// korvid's readers do: true-colour images become palette images.
gdImagePtr ReadImage(const std::string& path);
