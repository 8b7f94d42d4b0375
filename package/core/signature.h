// A function's signature, as its row in functions.list gives it: the
// arguments as the reference writes them, each with the kind of value it
// takes, and the kind of result.
//
//     "image, x1:coord, y1:coord, x2:coord, y2:coord, colour"
//     "name:varname [, value:varvalue]"
//     "width:dim, height:dim -> image"
//     "[...]"
//
// Arguments are separated by commas; "name:kind" gives an argument's kind,
// a name alone is its own kind. Arguments from the first "[" on are
// optional, and "..." stands for any number. After " -> " comes the kind
// of result. The reference's synopsis is the signature without kinds and
// result; the argument counts and the fuzzer's argument kinds come from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace signature {

struct Argument {
    std::string_view name;
    std::string_view kind;
    bool optional;
};

struct Counts {
    int32_t minimum = 0;
    int32_t maximum = 0;
    bool unlimited = false;  // "...": any number from minimum on
};

// The part before " -> ".
constexpr std::string_view Arguments(std::string_view text) {
    size_t arrow = text.find("->");
    text = arrow == std::string_view::npos ? text : text.substr(0, arrow);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The kind of result, or "" when none is given.
constexpr std::string_view Result(std::string_view text) {
    size_t arrow = text.find("->");
    if (arrow == std::string_view::npos) return {};
    text.remove_prefix(arrow + 2);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// Calls each(Argument) for every argument, in order; "..." included, as an
// optional argument of that name.
template <typename Each>
constexpr void ForEach(std::string_view text, Each each) {
    text = Arguments(text);
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '[' || text[i] == ']')) {
            if (text[i] == '[') ++depth;
            ++i;
        }
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && text[i] != ',' && text[i] != '[' && text[i] != ']' && text[i] != ' ')
            ++i;
        std::string_view item = text.substr(start, i - start);
        size_t colon = item.find(':');
        std::string_view name = colon == std::string_view::npos ? item : item.substr(0, colon);
        std::string_view kind = colon == std::string_view::npos ? item : item.substr(colon + 1);
        each(Argument{name, kind, depth > 0});
    }
}

constexpr Counts Count(std::string_view text) {
    Counts counts;
    ForEach(text, [&counts](Argument argument) {
        if (argument.name == "...") {
            counts.unlimited = true;
            return;
        }
        ++counts.maximum;
        if (!argument.optional) ++counts.minimum;
    });
    return counts;
}

// The n-th argument (from 1), or an argument with an empty name.
Argument Nth(std::string_view text, int n);

// All arguments, in order.
std::vector<Argument> List(std::string_view text);

// "Name(a, b [, c])": the synopsis that the reference shows.
std::string Synopsis(std::string_view name, std::string_view text);

}  // namespace signature
