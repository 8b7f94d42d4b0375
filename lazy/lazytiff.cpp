// The libtiff functions that gd's gd_tiff.c calls, forwarded to libtiff
// loaded on first use (lazytiff.h). The variadic ones go through libtiff's
// va_list forms. Built into the process in libtiff's place: the program
// links no libtiff itself, so nothing of it is loaded at start-up.
//
// Nothing here is exported from korvid or libkorvid.so, so libtiff's own
// calls of these functions stay within libtiff.
#include "lazytiff.h"

#ifdef KORVID_SYSTEM_GD

// The system's libgd links libtiff itself.
namespace lazytiff {
bool Available() { return true; }
std::string Problem() { return {}; }
}  // namespace lazytiff

#else

#include <tiffio.h>

#include <dlfcn.h>

#include <cstdarg>

#ifndef KORVID_LIBTIFF
#define KORVID_LIBTIFF "libtiff.so.6"
#endif

namespace {

struct Libtiff {
    bool loaded = false;
    std::string problem;
    decltype(&TIFFClientOpen) clientOpen = nullptr;
    decltype(&TIFFClose) close = nullptr;
    decltype(&TIFFVGetField) vGetField = nullptr;
    decltype(&TIFFVGetFieldDefaulted) vGetFieldDefaulted = nullptr;
    decltype(&TIFFVSetField) vSetField = nullptr;
    decltype(&TIFFIsTiled) isTiled = nullptr;
    decltype(&TIFFReadRGBAImage) readRGBAImage = nullptr;
    decltype(&TIFFReadScanline) readScanline = nullptr;
    decltype(&TIFFReadTile) readTile = nullptr;
    decltype(&TIFFTileSize) tileSize = nullptr;
    decltype(&TIFFWriteEncodedStrip) writeEncodedStrip = nullptr;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function* function, std::string* problem) {
    *function = reinterpret_cast<Function>(dlsym(library, name));
    if (!*function && problem->empty()) problem->assign(name).append(" is missing from it");
    return *function != nullptr;
}

Libtiff Load() {
    Libtiff lib;
    void* library = dlopen(KORVID_LIBTIFF, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        lib.problem = why ? why : "not found";
        return lib;
    }
    std::string& p = lib.problem;
    decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
    bool all = Resolve(library, "TIFFClientOpen", &lib.clientOpen, &p) &
               Resolve(library, "TIFFClose", &lib.close, &p) &
               Resolve(library, "TIFFVGetField", &lib.vGetField, &p) &
               Resolve(library, "TIFFVGetFieldDefaulted", &lib.vGetFieldDefaulted, &p) &
               Resolve(library, "TIFFVSetField", &lib.vSetField, &p) &
               Resolve(library, "TIFFIsTiled", &lib.isTiled, &p) &
               Resolve(library, "TIFFReadRGBAImage", &lib.readRGBAImage, &p) &
               Resolve(library, "TIFFReadScanline", &lib.readScanline, &p) &
               Resolve(library, "TIFFReadTile", &lib.readTile, &p) &
               Resolve(library, "TIFFTileSize", &lib.tileSize, &p) &
               Resolve(library, "TIFFWriteEncodedStrip", &lib.writeEncodedStrip, &p) &
               Resolve(library, "TIFFSetWarningHandler", &setWarningHandler, &p);
    if (!all) {
        dlclose(library);
        return Libtiff{false, p};
    }
    // libtiff warns of every file gd writes that its Deflate codec's
    // number is the legacy one; its errors still show.
    setWarningHandler(nullptr);
    lib.loaded = true;
    return lib;
}

// libtiff, once loaded (or found missing), for the rest of the process.
const Libtiff& Lib() {
    static const Libtiff lib = Load();
    return lib;
}

// A call on a TIFF that libtiff opened: none when it is not loaded or
// opened nothing (gd writes on without looking).
bool Usable(TIFF* tif) { return tif && Lib().loaded; }

}  // namespace

namespace lazytiff {

bool Available() { return Lib().loaded; }

std::string Problem() {
    return std::string(KORVID_LIBTIFF) + ", which cannot be loaded (" + Lib().problem + ")";
}

}  // namespace lazytiff

TIFF* TIFFClientOpen(const char* name, const char* mode, thandle_t handle,
                     TIFFReadWriteProc read, TIFFReadWriteProc write, TIFFSeekProc seek,
                     TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                     TIFFUnmapFileProc unmap) {
    if (!Lib().loaded) return nullptr;
    return Lib().clientOpen(name, mode, handle, read, write, seek, close, size, map, unmap);
}

void TIFFClose(TIFF* tif) {
    if (Usable(tif)) Lib().close(tif);
}

int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
    if (!Usable(tif)) return 0;
    va_list ap;
    va_start(ap, tag);
    int found = Lib().vGetField(tif, tag, ap);
    va_end(ap);
    return found;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...) {
    if (!Usable(tif)) return 0;
    va_list ap;
    va_start(ap, tag);
    int found = Lib().vGetFieldDefaulted(tif, tag, ap);
    va_end(ap);
    return found;
}

int TIFFSetField(TIFF* tif, uint32_t tag, ...) {
    if (!Usable(tif)) return 0;
    va_list ap;
    va_start(ap, tag);
    int set = Lib().vSetField(tif, tag, ap);
    va_end(ap);
    return set;
}

int TIFFIsTiled(TIFF* tif) { return Usable(tif) ? Lib().isTiled(tif) : 0; }

int TIFFReadRGBAImage(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop) {
    return Usable(tif) ? Lib().readRGBAImage(tif, width, height, raster, stop) : 0;
}

int TIFFReadScanline(TIFF* tif, void* buffer, uint32_t row, uint16_t sample) {
    return Usable(tif) ? Lib().readScanline(tif, buffer, row, sample) : -1;
}

tmsize_t TIFFReadTile(TIFF* tif, void* buffer, uint32_t x, uint32_t y, uint32_t z, uint16_t sample) {
    return Usable(tif) ? Lib().readTile(tif, buffer, x, y, z, sample) : -1;
}

tmsize_t TIFFTileSize(TIFF* tif) { return Usable(tif) ? Lib().tileSize(tif) : 0; }

tmsize_t TIFFWriteEncodedStrip(TIFF* tif, uint32_t strip, void* data, tmsize_t size) {
    return Usable(tif) ? Lib().writeEncodedStrip(tif, strip, data, size) : -1;
}

#endif  // KORVID_SYSTEM_GD
