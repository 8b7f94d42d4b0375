// libtiff, loaded on first use (lazy.h): the forwarders of tiff.list.
// libtiff brings libLerc, the shared C++ runtime, zstd, lzma, jbig and
// deflate with it.
#include <tiffio.h>

#include <cstdarg>

namespace {
void QuietWarnings();
}  // namespace

#define LAZY_LIST "tiff.list"
#define LAZY_SONAME KORVID_LIBTIFF
#define LAZY_OPENED QuietWarnings
#include "forwarders.h"

namespace {

// libtiff warns of every file gd writes that its Deflate codec's number is
// the legacy one; its errors still show.
void QuietWarnings() { functions.TIFFSetWarningHandler(nullptr); }

}  // namespace

const lazy::Library lazy::Tiff = {Available, Problem};

// A variadic function through its va_list form: 0 without libtiff or a TIFF.
#define VARIADIC(name, form)                           \
    int name(TIFF* tif, uint32_t tag, ...) {           \
        const Functions* f = tif ? Lib() : nullptr;    \
        if (!f) return 0;                              \
        va_list ap;                                    \
        va_start(ap, tag);                             \
        int result = f->form(tif, tag, ap);            \
        va_end(ap);                                    \
        return result;                                 \
    }
VARIADIC(TIFFGetField, TIFFVGetField)
VARIADIC(TIFFGetFieldDefaulted, TIFFVGetFieldDefaulted)
VARIADIC(TIFFSetField, TIFFVSetField)
#undef VARIADIC
