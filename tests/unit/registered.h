// Calling a function of the package as the interpreter calls it: through
// its registered handler, with the arguments as strings.
#pragma once

#include "calder.h"
#include "table.h"

#include <string>
#include <vector>

// The result of the function of that name, or "rejected" when the call is
// rejected ("no such function" when there is none).
inline std::string CallRegistered(const char* name, std::vector<std::string> words) {
    const Row* row = FindFunction(name);
    if (!row) return "no such function";
    std::vector<RXSTRING> args;
    for (std::string& word : words) args.push_back({ULONG(word.size()), word.data()});
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    if (Handler(*row)(row->external.text, ULONG(args.size()), args.data(), "", &result) != 0) return "rejected";
    return std::string(result.strptr, result.strlength);
}
