// The package as a library for a plain interpreter:
//     if RxFuncAdd('GdLoadFuncs', 'korvid', 'GdLoadFuncs') = 0 then call GdLoadFuncs
// The interpreter finds GdLoadFuncs by name; it registers the rest of the
// tables. The runtime starts itself on the first traced call.
#include "table.h"

extern "C" __attribute__((visibility("default"))) APIRET APIENTRY
GdLoadFuncs(PCSZ name, ULONG count, PRXSTRING args, PCSZ queue, PRXSTRING result) {
    ServePackage(KorvidPackage());
    const Row* row = FindFunction("GdLoadFuncs");
    return row ? Handler(*row)(name, count, args, queue, result) : 1;
}
