// The package as a library for a plain interpreter:
//     call RxFuncAdd 'GdLoadFuncs', 'korvid', 'GdLoadFuncs'
//     call GdLoadFuncs
// The interpreter finds GdLoadFuncs by name; it registers the rest of the
// table. The runtime starts itself on the first traced call.
#include "calder.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) APIRET APIENTRY
GdLoadFuncs(PCSZ name, ULONG count, PRXSTRING args, PCSZ queue, PRXSTRING result) {
    for (const FunctionEntry* row = FunctionTable; row->DisplayName; ++row)
        if (strcmp(row->DisplayName, "GdLoadFuncs") == 0)
            return row->Handler(name, count, args, queue, result);
    return 1;
}
