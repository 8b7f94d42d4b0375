// The tables of functions, made from functions.list, and the registered
// entries: each runs the call trace, checks the argument count against its
// row and hands the call to the body.
#include "table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>
#include <utility>

namespace {

// A body's entry: the call its body is given, and the rejection of the
// call when the body fails (arguments.h).
template <fn::Id F, int (*Body)(Args<F>)>
[[gnu::always_inline]] inline int Bound(Call& call) {
    call.throwOnFailure();
    try {
        return Body(Args<F>(call));
    } catch (const Rejected&) {
        return call.reject();
    }
}

// The body of a shaped row: the shape with what differs.
template <fn::Id F, auto Shape, auto Value>
int Shaped(Args<F> c) {
    return Shape(c, Value);
}

// Every kind that a row names is a kind of kinds.list.
#define FUNCTION(name, signature, body) \
    static_assert(KindsDefined(signature), #name ": its signature names a kind that kinds.list lacks");
#define SHAPED(name, signature, shape, value) FUNCTION(name, signature, shape)
#define UNTRACED(name, signature, body, load) FUNCTION(name, signature, body)
#include "functions.list"

enum class Voice { QUIET, SAID };

// Each table in a namespace of its name, where Quiet is its voice.
#define TABLE(table, voice)                                  \
    namespace table {                                        \
    constexpr bool Quiet = Voice::voice == Voice::QUIET;     \
    constexpr Row Listed[] = {
#define END_TABLE \
    }             \
    ;             \
    }
#define FUNCTION(name, signature, body) Row(#name, signature, Bound<fn::name, body>, Quiet),
#define SHAPED(name, signature, shape, value) \
    Row(#name, signature, Bound<fn::name, Shaped<fn::name, shape, value>>, Quiet, #value),
#define UNTRACED(name, signature, body, load) \
    Row(#name, signature, Bound<fn::name, body>, Quiet, "", false, load),
#include "functions.list"

// CheckArgCount reads a maximum of 0 as no limit: a function of no
// arguments is checked here.
[[gnu::always_inline]] inline int CheckCount(const Row& row, PCSZ name, ULONG count) {
    if (row.takesNone) return count > 0 ? ReportTooMany(name, 0) : 0;
    return CheckArgCount(name, int32_t(count), row.minimum, row.maximum);
}

// The most arguments any function takes (beyond them: no limit, never read).
constexpr int32_t MostArguments = 16;

template <Body RowBody>
APIRET Run(const Row& row, PCSZ name, ULONG count, PRXSTRING args, PRXSTRING result) noexcept {
    if (row.traced) CallPrologue(name, count, args);
    if (CheckCount(row, name, count)) return APIRET(Miscounted(row, count));
    try {
        if (count < ULONG(row.maximum)) {
            // Optional arguments left off the end are there as omitted ones.
            RXSTRING padded[MostArguments] = {};
            std::copy(args, args + count, padded);
            Call call(row, count, padded, result);
            return APIRET(RowBody(call));
        }
        Call call(row, count, args, result);
        return APIRET(RowBody(call));
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: out of memory\n", row.name);
        return 1;
    }
}

template <const Row* Table, size_t I>
APIRET APIENTRY Entry(PCSZ name, ULONG count, PRXSTRING args, PCSZ, PRXSTRING result) {
    return Run<Table[I].body>(Table[I], name, count, args, result);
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

constexpr auto Gd18Entries = EntriesOf<Gd18::Listed>(Gd18::Listed);
constexpr auto Gd2Entries = EntriesOf<Gd2::Listed>(Gd2::Listed);

const ServedPackage Korvid = {Gd18Entries.data(), Gd2Entries.data(), InitialisePackage,
                              ShutdownPackage};

template <size_t N>
constexpr size_t Longest(const Row (&rows)[N]) {
    size_t longest = 0;
    for (const Row& row : rows) longest = std::max(longest, std::string_view(row.name).size());
    return longest;
}
static_assert(Longest(Gd18::Listed) < sizeof(UpperName::text) && Longest(Gd2::Listed) < sizeof(UpperName::text),
              "a registered name is longer than UpperName holds");

template <size_t N>
constexpr int32_t MostTaken(const Row (&rows)[N]) {
    int32_t most = 0;
    for (const Row& row : rows) most = std::max(most, row.counts.maximum);
    return most;
}
static_assert(MostTaken(Gd18::Listed) <= MostArguments && MostTaken(Gd2::Listed) <= MostArguments,
              "a function takes more arguments than Run pads");

}  // namespace

Rows Gd18Functions() { return {Gd18::Listed, std::size(Gd18::Listed), "Gd18"}; }
Rows Gd2Functions() { return {Gd2::Listed, std::size(Gd2::Listed), "Gd2"}; }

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
