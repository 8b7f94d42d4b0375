// The libtiff functions that gd's gd_tiff.c calls, forwarded to libtiff
// loaded on first use (lazy.h). libtiff brings libLerc, the shared C++
// runtime, zstd, lzma, jbig and deflate with it. The variadic functions go
// through libtiff's va_list forms. Without libtiff, every one of them fails
// as libtiff does on a file it cannot use (no TIFF, no field, -1).
#include "lazy.h"
#include "loader.h"

#include <tiffio.h>

#include <cstdarg>

#ifndef KORVID_LIBTIFF
#define KORVID_LIBTIFF "libtiff.so.6"
#endif

namespace {

struct Functions {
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
    decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
};

Functions functions;

const lazy::Loaded& Libtiff() {
    static const lazy::Loaded library = [] {
        lazy::Loaded loaded(KORVID_LIBTIFF, {
            lazy::Find("TIFFClientOpen", &functions.clientOpen),
            lazy::Find("TIFFClose", &functions.close),
            lazy::Find("TIFFVGetField", &functions.vGetField),
            lazy::Find("TIFFVGetFieldDefaulted", &functions.vGetFieldDefaulted),
            lazy::Find("TIFFVSetField", &functions.vSetField),
            lazy::Find("TIFFIsTiled", &functions.isTiled),
            lazy::Find("TIFFReadRGBAImage", &functions.readRGBAImage),
            lazy::Find("TIFFReadScanline", &functions.readScanline),
            lazy::Find("TIFFReadTile", &functions.readTile),
            lazy::Find("TIFFTileSize", &functions.tileSize),
            lazy::Find("TIFFWriteEncodedStrip", &functions.writeEncodedStrip),
            lazy::Find("TIFFSetWarningHandler", &functions.setWarningHandler),
        });
        // libtiff warns of every file gd writes that its Deflate codec's
        // number is the legacy one; its errors still show.
        if (loaded.ok()) functions.setWarningHandler(nullptr);
        return loaded;
    }();
    return library;
}

// libtiff's functions, or none when it cannot be loaded.
const Functions* Lib() { return Libtiff().ok() ? &functions : nullptr; }

// libtiff's functions for a call on a TIFF that libtiff opened: none when
// it is not loaded or opened nothing (gd writes on without looking).
const Functions* Lib(TIFF* tif) { return tif ? Lib() : nullptr; }

}  // namespace

const lazy::Library lazy::Tiff = {[] { return Libtiff().ok(); },
                                  [] { return Libtiff().problem(); }};

TIFF* TIFFClientOpen(const char* name, const char* mode, thandle_t handle,
                     TIFFReadWriteProc read, TIFFReadWriteProc write, TIFFSeekProc seek,
                     TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
                     TIFFUnmapFileProc unmap) {
    const Functions* f = Lib();
    return f ? f->clientOpen(name, mode, handle, read, write, seek, close, size, map, unmap)
             : nullptr;
}

void TIFFClose(TIFF* tif) {
    if (const Functions* f = Lib(tif)) f->close(tif);
}

int TIFFGetField(TIFF* tif, uint32_t tag, ...) {
    const Functions* f = Lib(tif);
    if (!f) return 0;
    va_list ap;
    va_start(ap, tag);
    int found = f->vGetField(tif, tag, ap);
    va_end(ap);
    return found;
}

int TIFFGetFieldDefaulted(TIFF* tif, uint32_t tag, ...) {
    const Functions* f = Lib(tif);
    if (!f) return 0;
    va_list ap;
    va_start(ap, tag);
    int found = f->vGetFieldDefaulted(tif, tag, ap);
    va_end(ap);
    return found;
}

int TIFFSetField(TIFF* tif, uint32_t tag, ...) {
    const Functions* f = Lib(tif);
    if (!f) return 0;
    va_list ap;
    va_start(ap, tag);
    int set = f->vSetField(tif, tag, ap);
    va_end(ap);
    return set;
}

int TIFFIsTiled(TIFF* tif) {
    const Functions* f = Lib(tif);
    return f ? f->isTiled(tif) : 0;
}

int TIFFReadRGBAImage(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop) {
    const Functions* f = Lib(tif);
    return f ? f->readRGBAImage(tif, width, height, raster, stop) : 0;
}

int TIFFReadScanline(TIFF* tif, void* buffer, uint32_t row, uint16_t sample) {
    const Functions* f = Lib(tif);
    return f ? f->readScanline(tif, buffer, row, sample) : -1;
}

tmsize_t TIFFReadTile(TIFF* tif, void* buffer, uint32_t x, uint32_t y, uint32_t z, uint16_t sample) {
    const Functions* f = Lib(tif);
    return f ? f->readTile(tif, buffer, x, y, z, sample) : -1;
}

tmsize_t TIFFTileSize(TIFF* tif) {
    const Functions* f = Lib(tif);
    return f ? f->tileSize(tif) : 0;
}

tmsize_t TIFFWriteEncodedStrip(TIFF* tif, uint32_t strip, void* data, tmsize_t size) {
    const Functions* f = Lib(tif);
    return f ? f->writeEncodedStrip(tif, strip, data, size) : -1;
}
