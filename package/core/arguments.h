// What a body sees of its call: its arguments, read by their kinds, its
// failures and its result.
//
// A body reads argument N with read<N>(), which converts it with the
// reader of the kind that the function's row names for it (kinds.h): the
// row is the contract, and a body cannot read an argument another way. A
// failed reading, and every failure a body or its helpers report, ends
// the body there: the table's entry then rejects the call (1) with the
// failure's line (call.h). So a body converts its arguments in order,
// checks what it must, makes its gd call and gives the result, with no
// test after each step. Nothing but a failure of this call is thrown, and
// nothing leaves the entry (table.cpp); whatever a body holds is released
// on the way out.
//
//     // GdImageSetPixel(image, x, y, colour) -> ""
//     int ImageSetPixel(Args<fn::GdImageSetPixel> c) {
//         gdImagePtr im = c.read<1>();
//         int x = c.read<2>(), y = c.read<3>();
//         int colour = c.read<4>();
//         gdImageSetPixel(im, x, y, colour);
//         return c.empty();
//     }
#pragma once

#include "call.h"
#include "kinds.h"
#include "signature.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A body's and its helpers' side of the call: the failures it reports and
// the result it gives.
class Reply {
public:
    explicit Reply(Call& call) : call_(call) {}

    unsigned long count() const { return call_.count(); }
    bool omitted(int n) const { return call_.omitted(n); }
    const char* function() const { return call_.function(); }

    // Failures: each ends the body. n names the argument (0: none in
    // particular), reason what is wrong with it, as the line gives it:
    //     GdImageScale: argument 2: width "-4" is not an unsigned number
    // badArgument: the argument is not what the function takes. A function
    //   of a quiet table says nothing unless KORVID_EXPLAIN is set.
    // refuse: what korvid keeps away from gd; always said. With a message,
    //   a function of a quiet table writes that message instead of the
    //   line (and the line too while KORVID_EXPLAIN is set).
    [[noreturn]] void badArgument(int n, const std::string& reason);
    [[noreturn]] void refuse(int n, const std::string& reason);
    [[noreturn]] void refuse(int n, const std::string& reason, const std::string& message);
    // Refuses the image of argument n when it is a palette image with
    // entries beyond gd's colours (see InGdColours in copies.h).
    void withinGdColours(int n, gdImagePtr im) { call_.withinGdColours(n, im); }
    // Refuses a new image of width x height pixels beyond the pixel budget
    // (budget.h).
    void withinBudget(uint64_t width, uint64_t height);
    // Says why the call gives no result, while KORVID_EXPLAIN is set (call.h).
    void remark(int n, const std::string& reason) { call_.remark(n, reason); }

    // Results.
    int empty() { return call_.empty(); }
    int value(int32_t number) { return call_.value(number); }
    int text(const char* text) { return call_.text(text); }
    int text(const std::string& text) { return call_.text(text); }
    int bytes(const void* data, size_t size) { return call_.bytes(data, size); }
    int created(gdImagePtr image) { return call_.created(image); }
    int copied(gdImagePtr copy, uint32_t source) { return call_.copied(copy, source); }
    // Sets stem0 to the number of values and stem1, stem2, ... to the
    // values (a failure when a variable cannot be set).
    void setStem(int n, const std::string& stem, const std::vector<std::string>& values);

protected:
    [[noreturn, gnu::cold]] static void Reject();

    Call& call_;
};

// The call of a function whose arguments are of the kinds K, in order.
template <Kind... K>
class Arguments : public Reply {
public:
    static constexpr int Count = int(sizeof...(K));
    static constexpr std::array<Kind, sizeof...(K)> ArgumentKinds = {K...};

    using Reply::Reply;

    // Argument N as its kind's reader converts it; some readers take what
    // they check the argument against (mostly the image).
    template <int N, typename... Context>
    auto read(Context... context) {
        static_assert(N >= 1 && N <= Count, "the function's row has no argument N");
        return ReaderOf<ArgumentKinds[N - 1]>::read(call_, N, context...);
    }

    // An optional argument: fallback when it is omitted.
    template <int N, typename Fallback, typename... Context>
    auto optional(Fallback fallback, Context... context) -> decltype(read<N>(context...)) {
        if (omitted(N)) return fallback;
        return read<N>(context...);
    }
};

// The kinds of a signature's arguments, as their names give them: Kind::None
// for a name that kinds.list lacks.
constexpr Kind KindAt(std::string_view signature, int n) {
    Kind found = Kind::None;
    int i = 0;
    signature::ForEach(signature, [&](signature::Argument argument) {
        if (++i == n) found = KindNamed(argument.kind);
    });
    return found;
}

// Whether every argument of the signature (but "...") is of a kind of
// kinds.list.
constexpr bool KindsDefined(std::string_view signature) {
    bool defined = true;
    signature::ForEach(signature, [&](signature::Argument argument) {
        if (argument.name != "..." && KindNamed(argument.kind) == Kind::None) defined = false;
    });
    return defined;
}
