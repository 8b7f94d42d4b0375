// gdtool: the tests' own direct line to gd, to check korvid against.
//
// Scenes are drawn here with the same gd calls that a test's REXX program
// makes through korvid; the test then compares the two images. Each
// scenes_*.cpp file registers its scenes with a static Scene object.
#pragma once

#include <gd.h>

#include <cstddef>
#include <map>
#include <string>

// Draws a scene and returns the image (owned by the caller), or null.
using SceneFunction = gdImagePtr (*)();

struct Scene {
    Scene(const char* name, SceneFunction draw);
};

// A command of its own file: "gdtool NAME WORDS..." calls run with the
// words after NAME; its result is gdtool's exit status.
using CommandFunction = int (*)(int argc, char** argv);

struct Command {
    Command(const char* name, const char* usage, CommandFunction run);
};

// A palette entry made transparent. gdImageColorTransparent first makes
// the previous transparent entry opaque, also when there is none (-1): it
// then writes the field before its alpha table. A scene sets what the
// function is for, the entry's alpha and the image's transparent entry,
// when no entry was transparent; from one entry to another gd's own call
// is safe.
inline void SetTransparent(gdImagePtr im, int index) {
    if (im->transparent != -1) {
        gdImageColorTransparent(im, index);
        return;
    }
    im->alpha[index] = gdAlphaTransparent;
    im->transparent = index;
}

// gd's interpolation methods by the names of its enum (GD_BELL, ...), so
// that a test can name each method as gd does, apart from korvid's
// keywords (scenes_geometry.cpp).
extern const std::map<std::string, gdInterpolationMethod> GdMethods;

// Reads an image file by its extension (.png .jpg .gd .gd2 .xbm .wbmp), as
// korvid's readers do: true-colour images become palette images.
gdImagePtr ReadImage(const std::string& path);

// Reads an image file by its extension (those above and .gif .bmp .webp
// .tif .tiff .avif .heic) as gd gives it, true colour or palette.
gdImagePtr ReadAsItIs(const std::string& path);

// Writes the image as gd's writer of a format does (scenes_writers.cpp):
// "png", "png:LEVEL", "jpeg:QUALITY", "gif", "wbmp:FOREGROUND", "gd",
// "gd2:CHUNK:FORMAT", "bmp:COMPRESSION", "webp:QUALITY", "tiff",
// "avif:QUALITY:SPEED" (speed 6 unless given), "heif" (gd's defaults), or "file"
// (gdImageFile, by the path's extension); "tiff-as-gd-writes-it" without
// what korvid does for a palette image. False for an unknown format.
bool WriteFormat(gdImagePtr im, const std::string& format, const char* path);

// Writes a registered animation with gd's GIF animation writers to files.
bool WriteAnimation(const std::string& name, const char* path);

// Runs run(argument) on a thread with a stack of the given size (gd's fill
// to a border recurses deeper than a process's own stack allows); false
// when no such thread could be made.
bool OnStack(size_t bytes, void (*run)(void*), void* argument);

// gdtool fill-stack LEVELS: prints the stack that gd's fill to a border
// takes for each level of its recursion.
int MeasureFillStack(int levels);
