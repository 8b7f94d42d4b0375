// fontconfig, loaded on first use (lazy.h): the forwarders of
// fontconfig.list. It brings expat with it, and reads its configuration
// and its cache of the machine's fonts on the first name it looks up.
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstdarg>
#include <vector>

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

namespace {

// Family names as fontconfig compares them: blanks and case ignored.
bool SameFamily(const FcChar8* a, const FcChar8* b) {
    for (;; ++a, ++b) {
        while (*a == ' ') ++a;
        while (*b == ' ') ++b;
        if (tolower(*a) != tolower(*b)) return false;
        if (!*a) return true;
    }
}

// Whether the match is of a family the pattern asks for. fontconfig
// always matches a font, of its default family where it has none of the
// pattern's. The families a name asks for are strongly bound in the
// pattern, with those that fontconfig's configuration gives as the same
// (metric-compatible ones, as Nimbus Sans for Helvetica); a name that the
// configuration knows as an alias (sans-serif, monospace) has the families
// it prefers for it before it, and a pattern without a family asks for
// none: any match is its font.
bool OfFamilyAsked(const Functions* f, FcPattern* pattern, FcPattern* match) {
    std::vector<const FcChar8*> families;
    bool strong = false;
    FcValue family;
    FcValueBinding binding;
    for (int i = 0; f->FcPatternGetWithBinding(pattern, FC_FAMILY, i, &family, &binding) ==
                    FcResultMatch;
         ++i) {
        if (family.type != FcTypeString) continue;
        strong = strong || binding == FcValueBindingStrong;
        if (!strong || binding == FcValueBindingStrong) families.push_back(family.u.s);
    }
    if (!strong) return true;
    FcChar8* found = nullptr;
    for (int k = 0; f->FcPatternGetString(match, FC_FAMILY, k, &found) == FcResultMatch; ++k)
        for (const FcChar8* asked : families)
            if (SameFamily(found, asked)) return true;
    return false;
}

}  // namespace

// The match, where it is of a family the pattern asks for: gd takes
// fontconfig's match for the font a name names.
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    const Functions* f = pattern ? Lib() : nullptr;
    FcPattern* match = f ? f->FcFontMatch(config, pattern, result) : nullptr;
    if (match && !OfFamilyAsked(f, pattern, match)) {
        f->FcPatternDestroy(match);
        match = nullptr;
    }
    if (!match) *result = FcResultNoMatch;
    return match;
}
