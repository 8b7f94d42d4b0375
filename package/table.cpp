// The function table: every REXX function of the package, in registration
// order, with its argument counts and its body.
#include "functions.h"

#include <array>
#include <new>
#include <utility>

namespace {

// A function that takes exactly n arguments and opens with CallPrologue.
constexpr GdFunction Exactly(const char* display, const char* external, int32_t n, Body body) {
    return {display, external, n, n, true, body};
}

constexpr GdFunction Functions[] = {
    {"GdDropFuncs", "GDDROPFUNCS", 0, 1, false, DropFuncs},
    {"GdLoadFuncs", "GDLOADFUNCS", 0, 0, false, LoadFuncs},
    {"GdVariable", "GDVARIABLE", 1, 2, true, Variable},
};

constexpr size_t Count = sizeof Functions / sizeof Functions[0];

// The common opening of every function: prologue, argument count, body.
APIRET Run(const GdFunction& row, PCSZ name, ULONG count, PRXSTRING args,
           PRXSTRING result) noexcept {
    if (row.Traced) CallPrologue(name, count, args);
    if (CheckArgCount(name, int32_t(count), row.MinArgs, row.MaxArgs)) return 1;
    try {
        Call call(row.DisplayName, count, args, result);
        return APIRET(row.body(call));
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: out of memory\n", row.DisplayName);
        return 1;
    }
}

template <size_t I>
APIRET APIENTRY Entry(PCSZ name, ULONG count, PRXSTRING args, PCSZ, PRXSTRING result) {
    return Run(Functions[I], name, count, args, result);
}

template <size_t... I>
constexpr std::array<FunctionEntry, Count + 1> MakeTable(std::index_sequence<I...>) {
    return {{{Functions[I].ExternalName, &Entry<I>, Functions[I].DisplayName,
              Functions[I].body == LoadFuncs ? 0 : 1}...,
             {nullptr, nullptr, nullptr, 0}}};
}

constexpr std::array<FunctionEntry, Count + 1> Table = MakeTable(std::make_index_sequence<Count>());

}  // namespace

const FunctionEntry* const FunctionTable = Table.data();
