// fontconfig, loaded on first use (lazy.h): the forwarders of
// fontconfig.list. It brings expat with it, and reads its configuration
// and its cache of the machine's fonts on the first name it looks up.
#include <fontconfig/fontconfig.h>

#include <cstdarg>

#define LAZY_LIST "fontconfig.list"
#define LAZY_SONAME KORVID_LIBFONTCONFIG
#include "forwarders.h"

const lazy::Library lazy::Fontconfig = {Available, Problem};

FcPattern* FcPatternBuild(FcPattern* pattern, ...) {
    const Functions* f = Lib();
    if (!f) return nullptr;
    va_list ap;
    va_start(ap, pattern);
    FcPattern* built = f->FcPatternVaBuild(pattern, ap);
    va_end(ap);
    return built;
}
