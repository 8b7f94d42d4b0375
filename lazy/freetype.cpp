// FreeType, loaded on first use (lazy.h): the forwarders of freetype.list.
// Only TrueType text needs it, and it brings brotli with it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H

namespace {
// What every call but the first answers without FreeType.
constexpr FT_Error kNoLibrary = FT_Err_Invalid_Library_Handle;
}  // namespace

#define LAZY_LIST "freetype.list"
#define LAZY_SONAME KORVID_LIBFREETYPE
#include "forwarders.h"

const lazy::Library lazy::Freetype = {Available, Problem};
