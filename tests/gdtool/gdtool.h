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

// Reads an image file by its extension (.png .jpg .gd .gd2 .xbm .wbmp), as
// korvid's readers do: true-colour images become palette images.
gdImagePtr ReadImage(const std::string& path);
