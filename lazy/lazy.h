// The image libraries that are loaded when gd first calls them.
//
// Loaded with the program, libtiff (with libLerc and the shared C++
// runtime behind it), FreeType (with brotli), libwebp, libjpeg, libavif
// and libheif (with their AV1 and HEVC codecs), libXpm (with libX11) and
// fontconfig would cost every run more at start-up than all the rest of
// korvid, and most programs use none of them (PNG is what most write).
// The bundled gd calls their functions in korvid's own forwarders
// instead, one unit a library (jpeg.cpp, tiff.cpp, ...) expanded from the
// list of its functions (jpeg.list, ...: forwarders.h), which loads its
// library (dlopen) on the first call and hands the call on. When a
// library cannot be loaded, its functions fail as the library does on
// data it cannot use, and gd says what it says then: its readers give no
// image and its TrueType text "Failure to initialize font library". Its
// writers would write nothing, so the package asks first.
#pragma once

#include <string>

namespace lazy {

// A library loaded on first use.
struct Library {
    // Loads it if it is not yet loaded; true when it is there.
    bool (*available)();
    // Why it is not: "libtiff.so.6, which cannot be loaded (...)".
    std::string (*problem)();
};

extern const Library Jpeg;        // JPEG files
extern const Library Tiff;        // TIFF files
extern const Library Webp;        // WebP files
extern const Library Avif;        // AVIF files
extern const Library Heif;        // HEIF files (HEIC, and AVIF through libheif)
extern const Library Xpm;         // XPM files
extern const Library Freetype;    // TrueType text
extern const Library Fontconfig;  // fonts by name

}  // namespace lazy
