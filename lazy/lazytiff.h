// libtiff, loaded when gd first calls it.
//
// The bundled gd reads and writes TIFF through libtiff, which brings
// libLerc, the shared C++ runtime, zstd, lzma, jbig and deflate with it:
// loaded with the program, they would cost more at start-up than all the
// rest of korvid. lazytiff.cpp gives gd the libtiff functions it calls and
// forwards each to libtiff, which it loads (dlopen) on the first call.
// When libtiff cannot be loaded, every one of them fails as libtiff does
// on a file it cannot use (no TIFF, no field, -1), and gd's TIFF readers
// give no image; its TIFF writer would write nothing, so the package asks
// first.
#pragma once

#include <string>

namespace lazytiff {

// Loads libtiff if it is not yet loaded; true when it is there.
bool Available();

// Why it is not: "libtiff.so.6, which cannot be loaded (...)".
std::string Problem();

}  // namespace lazytiff
