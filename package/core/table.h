// The package's tables of functions, made from functions.list, and what
// the runtime is handed to serve them.
#pragma once

#include "call.h"
#include "functions.h"
#include "signature.h"

#include <cstddef>
#include <string_view>

// A registered name: the display name in upper case.
struct UpperName {
    char text[48] = {};
};

constexpr UpperName Upper(std::string_view name) {
    UpperName upper;
    for (size_t i = 0; i < name.size() && i + 1 < sizeof upper.text; ++i)
        upper.text[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
    return upper;
}

// One row of a table: one REXX function.
struct Row {
    constexpr Row(const char* name, const char* signature, Body body, bool quiet, const char* gd = "",
                  bool traced = true, int loadFlag = 1)
        : name(name),
          signature(signature),
          body(body),
          quiet(quiet),
          gd(gd),
          traced(traced),
          loadFlag(loadFlag),
          counts(signature::Count(signature)),
          external(Upper(name)) {}

    const char* name;       // as the reference writes it
    const char* signature;  // signature.h
    Body body;
    // Rejects a call without a word unless KORVID_EXPLAIN is set (the
    // voice of its table in functions.list).
    bool quiet;
    const char* gd;         // what a shaped row hands its shape, for the list's readers
    bool traced;            // opens with the call trace
    int loadFlag;           // registered by GdLoadFuncs in a plain interpreter
    signature::Counts counts;
    // CheckArgCount's bounds (a maximum of 0 there means no limit), and
    // whether the function takes no argument at all.
    int32_t minimum = counts.minimum;
    int32_t maximum = counts.unlimited ? 0 : counts.maximum;
    bool takesNone = !counts.unlimited && counts.maximum == 0;
    UpperName external;     // the registered name
};

// The rows of one table, in registration order.
struct Rows {
    const Row* begin() const { return first; }
    const Row* end() const { return first + size; }
    const Row* first;
    size_t size;
    const char* name;  // the table's name in functions.list
};

Rows Gd18Functions();  // the 69 of gd's 1.8 interface
Rows Gd2Functions();   // the gd 2 set

// The row of a display name, in either table (case ignored), or null.
const Row* FindFunction(std::string_view name);

// The registered handler of a row.
RexxFunctionHandler* Handler(const Row& row);

// What a host or the library hands the runtime (calder.h).
const ServedPackage* KorvidPackage();
