// The function table: every REXX function of the package, in registration
// order, with its argument counts and its body.
#include "functions.h"

#include <array>
#include <new>
#include <utility>

namespace {

// A function that takes exactly n arguments and opens with CallPrologue.
constexpr GdFunction Exactly(const char* display, const char* external, int32_t n, Body body) {
    // Both counts are n, so CheckArgCount in Run accepts that one number; true is Traced and 1 is
    // LoadFlag. A function with an optional argument, or one that must not be traced, cannot use
    // this helper and needs its row written out in full.
    return {display, external, n, n, true, 1, body};
}

// A row's position is its identity: MakeTable and Entry both reach a row by its index here, so
// name, handler and counts stay together when rows are added or moved. The three rows without
// Exactly differ in their counts or flags: GdVariable takes one or two arguments, GdDropFuncs none
// or one, and GdLoadFuncs is the one row whose LoadFlag is 0. GdDropFuncs and GdLoadFuncs are not
// traced.
constexpr GdFunction Functions[] = {
    {"GdDropFuncs", "GDDROPFUNCS", 0, 1, false, 1, DropFuncs},
    Exactly("GdFontGetHeight", "GDFONTGETHEIGHT", 1, FontGetHeight),
    Exactly("GdFontGetWidth", "GDFONTGETWIDTH", 1, FontGetWidth),
    Exactly("GdImageArc", "GDIMAGEARC", 8, ImageArc),
    Exactly("GdImageBlue", "GDIMAGEBLUE", 2, ImageBlue),
    Exactly("GdImageBoundsSafe", "GDIMAGEBOUNDSSAFE", 3, ImageBoundsSafe),
    Exactly("GdImageChar", "GDIMAGECHAR", 6, ImageChar),
    Exactly("GdImageCharUp", "GDIMAGECHARUP", 6, ImageCharUp),
    Exactly("GdImageColorAllocate", "GDIMAGECOLORALLOCATE", 4, ImageColorAllocate),
    Exactly("GdImageColorClosest", "GDIMAGECOLORCLOSEST", 4, ImageColorClosest),
    Exactly("GdImageColorDeallocate", "GDIMAGECOLORDEALLOCATE", 2, ImageColorDeallocate),
    Exactly("GdImageColorExact", "GDIMAGECOLOREXACT", 4, ImageColorExact),
    Exactly("GdImageColorResolve", "GDIMAGECOLORRESOLVE", 4, ImageColorResolve),
    Exactly("GdImageColorsTotal", "GDIMAGECOLORSTOTAL", 1, ImageColorsTotal),
    Exactly("GdImageColorTransparent", "GDIMAGECOLORTRANSPARENT", 2, ImageColorTransparent),
    Exactly("GdImageCompare", "GDIMAGECOMPARE", 2, ImageCompare),
    Exactly("GdImageCopy", "GDIMAGECOPY", 8, ImageCopy),
    Exactly("GdImageCopyMerge", "GDIMAGECOPYMERGE", 9, ImageCopyMerge),
    Exactly("GdImageCopyMergeGray", "GDIMAGECOPYMERGEGRAY", 9, ImageCopyMergeGray),
    Exactly("GdImageCopyResized", "GDIMAGECOPYRESIZED", 10, ImageCopyResized),
    Exactly("GdImageCreate", "GDIMAGECREATE", 2, ImageCreate),
    Exactly("GdImageCreateFromGd", "GDIMAGECREATEFROMGD", 1, ImageCreateFromGd),
    Exactly("GdImageCreateFromGd2", "GDIMAGECREATEFROMGD2", 1, ImageCreateFromGd2),
    Exactly("GdImageCreateFromGd2Part", "GDIMAGECREATEFROMGD2PART", 5, ImageCreateFromGd2Part),
    Exactly("GdImageCreateFromJpeg", "GDIMAGECREATEFROMJPEG", 1, ImageCreateFromJpeg),
    Exactly("GdImageCreateFromPng", "GDIMAGECREATEFROMPNG", 1, ImageCreateFromPng),
    Exactly("GdImageCreateFromWBMP", "GDIMAGECREATEFROMWBMP", 1, ImageCreateFromWBMP),
    Exactly("GdImageCreateFromXbm", "GDIMAGECREATEFROMXBM", 1, ImageCreateFromXbm),
    Exactly("GdImageDestroy", "GDIMAGEDESTROY", 1, ImageDestroy),
    Exactly("GdImageDifferent", "GDIMAGEDIFFERENT", 1, ImageDifferent),
    Exactly("GdImageDifferentNumberColors", "GDIMAGEDIFFERENTNUMBERCOLORS", 1, ImageDifferentNumberColors),
    Exactly("GdImageDifferentColors", "GDIMAGEDIFFERENTCOLORS", 1, ImageDifferentColors),
    Exactly("GdImageDifferentHeight", "GDIMAGEDIFFERENTHEIGHT", 1, ImageDifferentHeight),
    Exactly("GdImageDifferentWidth", "GDIMAGEDIFFERENTWIDTH", 1, ImageDifferentWidth),
    Exactly("GdImageDifferentTransparent", "GDIMAGEDIFFERENTTRANSPARENT", 1, ImageDifferentTransparent),
    Exactly("GdImageDifferentBackground", "GDIMAGEDIFFERENTBACKGROUND", 1, ImageDifferentBackground),
    Exactly("GdImageDifferentInterlace", "GDIMAGEDIFFERENTINTERLACE", 1, ImageDifferentInterlace),
    Exactly("GdImageFill", "GDIMAGEFILL", 4, ImageFill),
    Exactly("GdImageFilledPolygon", "GDIMAGEFILLEDPOLYGON", 4, ImageFilledPolygon),
    Exactly("GdImageFilledRectangle", "GDIMAGEFILLEDRECTANGLE", 6, ImageFilledRectangle),
    Exactly("GdImageFillToBorder", "GDIMAGEFILLTOBORDER", 5, ImageFillToBorder),
    Exactly("GdImageGd", "GDIMAGEGD", 2, ImageGd),
    Exactly("GdImageGd2", "GDIMAGEGD2", 4, ImageGd2),
    Exactly("GdImageGetHeight", "GDIMAGEGETHEIGHT", 1, ImageGetHeight),
    Exactly("GdImageGetInterlaced", "GDIMAGEGETINTERLACED", 1, ImageGetInterlaced),
    Exactly("GdImageGetPixel", "GDIMAGEGETPIXEL", 3, ImageGetPixel),
    Exactly("GdImageGetTransparent", "GDIMAGEGETTRANSPARENT", 1, ImageGetTransparent),
    Exactly("GdImageGetWidth", "GDIMAGEGETWIDTH", 1, ImageGetWidth),
    Exactly("GdImageGreen", "GDIMAGEGREEN", 2, ImageGreen),
    Exactly("GdImageInterlace", "GDIMAGEINTERLACE", 2, ImageInterlace),
    Exactly("GdImageJpeg", "GDIMAGEJPEG", 3, ImageJpeg),
    Exactly("GdImageLine", "GDIMAGELINE", 6, ImageLine),
    Exactly("GdImagePaletteCopy", "GDIMAGEPALETTECOPY", 2, ImagePaletteCopy),
    Exactly("GdImagePng", "GDIMAGEPNG", 2, ImagePng),
    Exactly("GdImagePolygon", "GDIMAGEPOLYGON", 4, ImagePolygon),
    Exactly("GdImageRectangle", "GDIMAGERECTANGLE", 6, ImageRectangle),
    Exactly("GdImageRed", "GDIMAGERED", 2, ImageRed),
    Exactly("GdImageSetBrush", "GDIMAGESETBRUSH", 2, ImageSetBrush),
    Exactly("GdImageSetPixel", "GDIMAGESETPIXEL", 4, ImageSetPixel),
    Exactly("GdImageSetStyle", "GDIMAGESETSTYLE", 2, ImageSetStyle),
    Exactly("GdImageSetTile", "GDIMAGESETTILE", 2, ImageSetTile),
    Exactly("GdImageString", "GDIMAGESTRING", 6, ImageString),
    Exactly("GdImageString16", "GDIMAGESTRING16", 6, ImageString16),
    Exactly("GdImageStringTTF", "GDIMAGESTRINGTTF", 9, ImageStringTTF),
    Exactly("GdImageStringUp", "GDIMAGESTRINGUP", 6, ImageStringUp),
    Exactly("GdImageStringUp16", "GDIMAGESTRINGUP16", 6, ImageStringUp16),
    Exactly("GdImageWBMP", "GDIMAGEWBMP", 3, ImageWBMP),
    {"GdLoadFuncs", "GDLOADFUNCS", 0, 0, false, 0, LoadFuncs},
    {"GdVariable", "GDVARIABLE", 1, 2, true, 1, Variable},
};

// Counts the real rows, without a terminator; Table is one entry longer for that.
constexpr size_t Count = sizeof Functions / sizeof Functions[0];

// The common opening of every function: prologue, argument count, body.
APIRET Run(const GdFunction& row, PCSZ name, ULONG count, PRXSTRING args,
           PRXSTRING result) noexcept {
    // Comes before the count check, so a call with the wrong number of arguments is traced as
    // well.
    if (row.Traced) CallPrologue(name, count, args);
    // Nothing of the body has run yet when this returns 1, so a body can count on having at least
    // MinArgs and at most MaxArgs arguments. GdImageLine has 6 for both, so a call with 5 ends
    // here.
    if (CheckArgCount(name, int32_t(count), row.MinArgs, row.MaxArgs)) return 1;
    // Run is noexcept, and its caller is an interpreter that knows nothing of C++ exceptions.
    // Running out of memory becomes an ordinary return code below; an exception of another type
    // leaving a body would end the process through std::terminate, so bodies have to handle those
    // themselves.
    try {
        // Built inside the try, so that an allocation failing while the Call is set up is caught
        // like one in the body. It carries the name as the table spells it, whatever name the
        // interpreter passed in.
        Call call(row.DisplayName, count, args, result);
        // What the body returns goes back to the interpreter as the function's return code.
        return APIRET(row.body(call));
    } catch (const std::bad_alloc&) {
        // The Call is already destroyed at this point, so the message takes its name from the
        // static row. It goes through fprintf and builds no string, as memory has just run out.
        fprintf(stderr, "%s: out of memory\n", row.DisplayName);
        return 1;
    }
}

// The interpreter calls a plain function pointer that carries no data of ours, so the row has to
// be part of the function itself: each index makes a separate function. The queue name is left
// unnamed because nothing uses it.
template <size_t I>
APIRET APIENTRY Entry(PCSZ name, ULONG count, PRXSTRING args, PCSZ, PRXSTRING result) {
    return Run(Functions[I], name, count, args, result);
}

// Expands one entry for each index from 0 to Count - 1. Index 0, for instance, gives
// "GDDROPFUNCS", &Entry<0>, "GdDropFuncs" and a LoadFlag of 1.
template <size_t... I>
constexpr std::array<FunctionEntry, Count + 1> MakeTable(std::index_sequence<I...>) {
    // The last entry is all null, and loops over the table stop at its null DisplayName, as
    // GdLoadFuncs in library.cpp does. It has to stay last, behind the expanded rows.
    return {{{Functions[I].ExternalName, &Entry<I>, Functions[I].DisplayName,
              Functions[I].LoadFlag}...,
             {nullptr, nullptr, nullptr, 0}}};
}

// Being constexpr, the table is complete before any code of the library runs, so no initialisation
// order matters to whoever reads it first.
constexpr std::array<FunctionEntry, Count + 1> Table = MakeTable(std::make_index_sequence<Count>());

}  // namespace

// Table itself is local to this file; other files reach it through this pointer, which carries no
// length, hence the null entry at the end.
const FunctionEntry* const FunctionTable = Table.data();
