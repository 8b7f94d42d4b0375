// A function of the package called as the interpreter calls it: through its
// registered handler, with a result buffer of 256 characters.
#pragma once

#include "calder.h"
#include "table.h"

#include <string>
#include <vector>

// The result of the function of that name, or "rejected".
inline std::string Invoke(const char* name, std::vector<std::string> words) {
    const Row* row = FindFunction(name);
    if (!row) return "no such function";
    std::vector<RXSTRING> args;
    for (std::string& word : words) args.push_back({ULONG(word.size()), word.data()});
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    if (Handler(*row)(row->external.text, ULONG(args.size()), args.data(), "", &result) != 0)
        return "rejected";
    std::string text(result.strptr, result.strlength);
    if (result.strptr != buffer) RexxFreeMemory(result.strptr);
    return text;
}
