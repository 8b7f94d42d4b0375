// The FreeType functions that gd's gdft.c calls, forwarded to FreeType
// loaded on first use (lazy.h): only TrueType text needs it, and it brings
// brotli with it. Without FreeType, FT_Init_FreeType fails, and gd gives
// every TrueType call the error text "Failure to initialize font library";
// gd calls nothing else of FreeType before that has succeeded, and the
// rest fail alike all the same.
#include "lazy.h"
#include "loader.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H

#ifndef KORVID_LIBFREETYPE
// A build can define the macro itself to load the library under another name or path.
#define KORVID_LIBFREETYPE "libfreetype.so.6"
#endif

namespace {

// Each pointer takes its type from FreeType's own declaration, so a forwarder that passes the
// wrong arguments does not compile. A further forwarded function needs a field here, a Find entry
// in Libfreetype and a definition below.
struct Functions {
    decltype(&FT_Init_FreeType) initFreeType = nullptr;
    decltype(&FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&FT_New_Face) newFace = nullptr;
    decltype(&FT_Attach_File) attachFile = nullptr;
    decltype(&FT_Done_Face) doneFace = nullptr;
    decltype(&FT_Set_Charmap) setCharmap = nullptr;
    decltype(&FT_New_Size) newSize = nullptr;
    decltype(&FT_Activate_Size) activateSize = nullptr;
    decltype(&FT_Done_Size) doneSize = nullptr;
    decltype(&FT_Set_Char_Size) setCharSize = nullptr;
    decltype(&FT_Set_Transform) setTransform = nullptr;
    decltype(&FT_Get_Char_Index) getCharIndex = nullptr;
    decltype(&FT_Get_Kerning) getKerning = nullptr;
    decltype(&FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&FT_Get_Glyph) getGlyph = nullptr;
    decltype(&FT_Glyph_To_Bitmap) glyphToBitmap = nullptr;
    decltype(&FT_Done_Glyph) doneGlyph = nullptr;
};

// Libfreetype hands out the addresses of these fields to be filled in. The forwarders read them
// through Lib(), which gives null unless the library is there, so they need no null check for each
// function.
Functions functions;

const lazy::Loaded& Libfreetype() {
    // A local static is built once, on the first call, even when several threads arrive together.
    // Later calls get the same object, so its outcome is shared by the forwarders and by
    // lazy::Freetype.
    static const lazy::Loaded library(KORVID_LIBFREETYPE, {
        lazy::Find("FT_Init_FreeType", &functions.initFreeType),
        lazy::Find("FT_Done_FreeType", &functions.doneFreeType),
        lazy::Find("FT_New_Face", &functions.newFace),
        lazy::Find("FT_Attach_File", &functions.attachFile),
        lazy::Find("FT_Done_Face", &functions.doneFace),
        lazy::Find("FT_Set_Charmap", &functions.setCharmap),
        lazy::Find("FT_New_Size", &functions.newSize),
        lazy::Find("FT_Activate_Size", &functions.activateSize),
        lazy::Find("FT_Done_Size", &functions.doneSize),
        lazy::Find("FT_Set_Char_Size", &functions.setCharSize),
        lazy::Find("FT_Set_Transform", &functions.setTransform),
        lazy::Find("FT_Get_Char_Index", &functions.getCharIndex),
        lazy::Find("FT_Get_Kerning", &functions.getKerning),
        lazy::Find("FT_Load_Glyph", &functions.loadGlyph),
        lazy::Find("FT_Get_Glyph", &functions.getGlyph),
        lazy::Find("FT_Glyph_To_Bitmap", &functions.glyphToBitmap),
        lazy::Find("FT_Done_Glyph", &functions.doneGlyph),
    });
    return library;
}

// FreeType's functions, or none when it cannot be loaded.
const Functions* Lib() { return Libfreetype().ok() ? &functions : nullptr; }

// What every call but the first answers without FreeType.
constexpr FT_Error kNoLibrary = FT_Err_Invalid_Library_Handle;

}  // namespace

// Lambdas without captures convert to the plain function pointers that Library holds. Both go
// through Libfreetype(), so merely asking whether FreeType is available counts as its first use.
const lazy::Library lazy::Freetype = {[] { return Libfreetype().ok(); },
                                      [] { return Libfreetype().problem(); }};

FT_Error FT_Init_FreeType(FT_Library* library) {
    const Functions* f = Lib();
    if (f) return f->initFreeType(library);
    *library = nullptr;
    // Differs from kNoLibrary because no library handle exists yet that could be called invalid:
    // what failed is opening something.
    return FT_Err_Cannot_Open_Resource;
}

FT_Error FT_Done_FreeType(FT_Library library) {
    const Functions* f = Lib();
    return f ? f->doneFreeType(library) : kNoLibrary;
}

// On failure the face is set to null, so a caller that overlooks the error holds no uninitialised
// pointer. FT_New_Size and FT_Get_Glyph treat their results the same way.
FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    const Functions* f = Lib();
    if (f) return f->newFace(library, path, index, face);
    *face = nullptr;
    return kNoLibrary;
}

// Nothing is handed back through a pointer here, so the error code alone tells of the failure.
FT_Error FT_Attach_File(FT_Face face, const char* path) {
    const Functions* f = Lib();
    return f ? f->attachFile(face, path) : kNoLibrary;
}

FT_Error FT_Done_Face(FT_Face face) {
    const Functions* f = Lib();
    return f ? f->doneFace(face) : kNoLibrary;
}

FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap charmap) {
    const Functions* f = Lib();
    return f ? f->setCharmap(face, charmap) : kNoLibrary;
}

FT_Error FT_New_Size(FT_Face face, FT_Size* size) {
    const Functions* f = Lib();
    if (f) return f->newSize(face, size);
    *size = nullptr;
    return kNoLibrary;
}

FT_Error FT_Activate_Size(FT_Size size) {
    const Functions* f = Lib();
    return f ? f->activateSize(size) : kNoLibrary;
}

FT_Error FT_Done_Size(FT_Size size) {
    const Functions* f = Lib();
    return f ? f->doneSize(size) : kNoLibrary;
}

// The sizes are in FreeType's 26.6 fixed point, 64 units to a point, so 12 points arrive as 768.
// They are passed on unscaled.
FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt hdpi,
                          FT_UInt vdpi) {
    const Functions* f = Lib();
    return f ? f->setCharSize(face, width, height, hdpi, vdpi) : kNoLibrary;
}

void FT_Set_Transform(FT_Face face, FT_Matrix* matrix, FT_Vector* delta) {
    // FreeType declares this function void, so there is no error to return; without the library
    // the call does nothing and leaves matrix and delta alone.
    if (const Functions* f = Lib()) f->setTransform(face, matrix, delta);
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) {
    const Functions* f = Lib();
    // 0 is FreeType's own answer for a character the font lacks, so callers need no separate case
    // for it.
    return f ? f->getCharIndex(face, code) : 0;
}

FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode,
                        FT_Vector* kerning) {
    const Functions* f = Lib();
    if (f) return f->getKerning(face, left, right, mode, kerning);
    // Zero in both directions means no adjustment, so a caller that adds the kerning without
    // looking at the error leaves its glyph positions as they were.
    kerning->x = kerning->y = 0;
    return kNoLibrary;
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 flags) {
    const Functions* f = Lib();
    // A loaded glyph goes into the face's own slot, not into an argument, so there is no result to
    // clear on failure.
    return f ? f->loadGlyph(face, index, flags) : kNoLibrary;
}

FT_Error FT_Get_Glyph(FT_GlyphSlot slot, FT_Glyph* glyph) {
    const Functions* f = Lib();
    if (f) return f->getGlyph(slot, glyph);
    *glyph = nullptr;
    return kNoLibrary;
}

// glyph is both input and output: on success FreeType replaces it with the bitmap glyph, and
// destroy says whether the old one is freed. Without the library it is left as it was, not set to
// null, so the caller still holds the glyph it passed in.
FT_Error FT_Glyph_To_Bitmap(FT_Glyph* glyph, FT_Render_Mode mode, const FT_Vector* origin,
                            FT_Bool destroy) {
    const Functions* f = Lib();
    return f ? f->glyphToBitmap(glyph, mode, origin, destroy) : kNoLibrary;
}

void FT_Done_Glyph(FT_Glyph glyph) {
    // A glyph comes from FreeType itself, so without the library there is nothing to release.
    if (const Functions* f = Lib()) f->doneGlyph(glyph);
}
