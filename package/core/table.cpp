// The tables of functions, made from functions.list, and the registered
// entries: each runs the call trace, checks the argument count against its
// row and hands the call to the body.
#include "table.h"

#include "functions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>
#include <utility>

namespace {

// The body of a shaped row: the shape with what differs.
template <auto Value, auto Shape>
int Shaped(Call& c) {
    return Shape(c, Value);
}

#define TABLE(table) constexpr Row table##Rows[] = {
#define END_TABLE };
#define FUNCTION(name, signature, body) Row(#name, signature, body),
#define SHAPED(name, signature, shape, value) Row(#name, signature, Shaped<value, shape>, #value),
#define UNTRACED(name, signature, body, load) Row(#name, signature, body, "", false, load),
#include "functions.list"
#undef TABLE
#undef END_TABLE
#undef FUNCTION
#undef SHAPED
#undef UNTRACED

// CheckArgCount reads a maximum of 0 as no limit: a function of no
// arguments is checked here.
int CheckCount(const Row& row, PCSZ name, ULONG count) {
    if (row.takesNone) return count > 0 ? ReportTooMany(name, 0) : 0;
    return CheckArgCount(name, int32_t(count), row.minimum, row.maximum);
}

// The most arguments any function takes (beyond them: no limit, never read).
constexpr int32_t MostArguments = 16;

APIRET Run(const Row& row, PCSZ name, ULONG count, PRXSTRING args, PRXSTRING result) noexcept {
    if (row.traced) CallPrologue(name, count, args);
    if (CheckCount(row, name, count)) return APIRET(Miscounted(row, count));
    try {
        if (count < ULONG(row.maximum)) {
            // Optional arguments left off the end are there as omitted ones.
            RXSTRING padded[MostArguments] = {};
            std::copy(args, args + count, padded);
            Call call(row, count, padded, result);
            return APIRET(row.body(call));
        }
        Call call(row, count, args, result);
        return APIRET(row.body(call));
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: out of memory\n", row.name);
        return 1;
    }
}

template <const Row* Table, size_t I>
APIRET APIENTRY Entry(PCSZ name, ULONG count, PRXSTRING args, PCSZ, PRXSTRING result) {
    return Run(Table[I], name, count, args, result);
}

// The interpreter's rows of a table, and the end row.
template <const Row* Table, size_t... I>
constexpr std::array<FunctionEntry, sizeof...(I) + 1> Entries(std::index_sequence<I...>) {
    return {{{Table[I].external.text, &Entry<Table, I>, Table[I].name, Table[I].loadFlag}...,
             {nullptr, nullptr, nullptr, 0}}};
}

template <const Row* Table, size_t N>
constexpr auto EntriesOf(const Row (&)[N]) {
    return Entries<Table>(std::make_index_sequence<N>());
}

constexpr auto Gd18Entries = EntriesOf<Gd18Rows>(Gd18Rows);
constexpr auto Gd2Entries = EntriesOf<Gd2Rows>(Gd2Rows);

const ServedPackage Korvid = {Gd18Entries.data(), Gd2Entries.data(), InitialisePackage,
                              ShutdownPackage};

template <size_t N>
constexpr size_t Longest(const Row (&rows)[N]) {
    size_t longest = 0;
    for (const Row& row : rows) longest = std::max(longest, std::string_view(row.name).size());
    return longest;
}
static_assert(Longest(Gd18Rows) < sizeof(UpperName::text) && Longest(Gd2Rows) < sizeof(UpperName::text),
              "a registered name is longer than UpperName holds");

template <size_t N>
constexpr int32_t MostTaken(const Row (&rows)[N]) {
    int32_t most = 0;
    for (const Row& row : rows) most = std::max(most, row.counts.maximum);
    return most;
}
static_assert(MostTaken(Gd18Rows) <= MostArguments && MostTaken(Gd2Rows) <= MostArguments,
              "a function takes more arguments than Run pads");

}  // namespace

Rows Gd18Functions() { return {Gd18Rows, std::size(Gd18Rows), "Gd18"}; }
Rows Gd2Functions() { return {Gd2Rows, std::size(Gd2Rows), "Gd2"}; }

const Row* FindFunction(std::string_view name) {
    for (Rows table : {Gd18Functions(), Gd2Functions()})
        for (const Row& row : table)
            if (name.size() == strlen(row.name) && strncasecmp(row.name, name.data(), name.size()) == 0)
                return &row;
    return nullptr;
}

RexxFunctionHandler* Handler(const Row& row) {
    for (auto [rows, entries] : {std::pair{Gd18Functions(), Gd18Entries.data()},
                                 std::pair{Gd2Functions(), Gd2Entries.data()}})
        if (&row >= rows.begin() && &row < rows.end()) return entries[&row - rows.begin()].Handler;
    return nullptr;
}

const ServedPackage* KorvidPackage() { return &Korvid; }
