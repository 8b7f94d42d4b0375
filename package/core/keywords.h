// Keyword arguments: upper-case words with the prefix GD. An argument names
// the first keyword, in table order, of which it is a leading part, case
// ignored (the empty argument names the first).
#pragma once

#include "calder.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

template <typename Value>
struct Keyword {
    const char* word;
    Value value;
};

// A table of keywords. Programs repeat their keywords, so each table
// remembers the last argument it matched, with its row.
template <typename Value>
class Keywords {
public:
    Keywords(std::initializer_list<Keyword<Value>> rows) : rows_(rows) {}

    // The row the argument names, or null.
    const Keyword<Value>* match(const RXSTRING& argument) const {
        int32_t length = argument.strptr ? int32_t(argument.strlength) : 0;
        if (length < 0) return nullptr;  // longer than any keyword
        if (length == lastLength_ &&
            (length == 0 || memcmp(argument.strptr, lastText_, size_t(length)) == 0))
            return lastRow_;
        for (const Keyword<Value>& row : rows_) {
            if (CompareNoCase(argument.strptr, row.word, length) != 0) continue;
            if (size_t(length) <= sizeof lastText_) {
                if (length) memcpy(lastText_, argument.strptr, size_t(length));
                lastLength_ = length;
                lastRow_ = &row;
            }
            return &row;
        }
        return nullptr;
    }

    const std::vector<Keyword<Value>>& rows() const { return rows_; }

    // The keyword of a value, or null.
    const char* word(Value value) const {
        for (const Keyword<Value>& row : rows_)
            if (row.value == value) return row.word;
        return nullptr;
    }

private:
    std::vector<Keyword<Value>> rows_;
    mutable char lastText_[32] = {};
    mutable int32_t lastLength_ = -1;
    mutable const Keyword<Value>* lastRow_ = nullptr;
};
