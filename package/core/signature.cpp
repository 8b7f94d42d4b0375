/*
 * Answers questions about a signature's text at run time; Nth and List return views into that
 * text, which must outlive them.
 */
#include "signature.h"

namespace signature {

Argument Nth(std::string_view text, int n) {
    Argument found{{}, {}, false};
    int i = 0;
    ForEach(text, [&](Argument argument) {
        // Counts from 1, so an n of 0 or past the end leaves the empty argument.
        if (++i == n) found = argument;
    });
    return found;
}

std::vector<Argument> List(std::string_view text) {
    std::vector<Argument> arguments;
    ForEach(text, [&](Argument argument) { arguments.push_back(argument); });
    return arguments;
}

std::string Synopsis(std::string_view name, std::string_view text) {
    std::string synopsis(name);
    synopsis += '(';
    // True from a colon up to the next separator, so "name:varname [, value:varvalue]" becomes
    // "name [, value]".
    bool kind = false;
    for (char c : Arguments(text)) {
        if (c == ':') kind = true;
        if (c == ',' || c == ' ' || c == '[' || c == ']') kind = false;
        if (!kind) synopsis += c;
    }
    return synopsis + ')';
}

}  // namespace signature
