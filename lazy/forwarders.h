// The forwarders of one library of lazy.h, expanded from its list: a unit
// defines LAZY_LIST (the list's file name) and LAZY_SONAME, includes the
// library's own headers and then this, once. No include guard.
//
// A list has a row per function of the library that gd calls:
//
//   LAZY_FUNCTION(result, name, (parameters), (arguments), fallback)
//       forwarded: the call is handed on to the library's name, or,
//       without the library, gives fallback (an expression of the type
//       result, void() for none; it may set what the library would)
//   LAZY_ON(handle, result, name, (parameters), (arguments), fallback)
//       the same for a function on a handle that the library gave: a null
//       handle gives fallback too, since gd calls on without looking
//   LAZY_SPECIAL(name)
//       found in the library; its forwarder, where gd calls it, is
//       written out in the unit
//
// Expanded here, in the unit's unnamed namespace:
//
//   functions     a pointer per row, named as the library's function
//   Opened()      the library, opened on the first call (of any thread);
//                 then, once it is, LAZY_OPENED() where the unit names
//                 one
//   Lib()         &functions, or null without the library
//   Available(), Problem()    for the unit's lazy::Library
//
// and, outside it, the forwarders of the LAZY_FUNCTION and LAZY_ON rows.
#include "dlopen.h"
#include "lazy.h"

#include <string>

#ifndef LAZY_OPENED
#define LAZY_OPENED nullptr
#endif

namespace {

struct Functions {
#define LAZY_FUNCTION(result, name, parameters, arguments, fallback) LAZY_SPECIAL(name)
#define LAZY_ON(handle, result, name, parameters, arguments, fallback) LAZY_SPECIAL(name)
#define LAZY_SPECIAL(name) decltype(&::name) name = nullptr;
#include LAZY_LIST
#undef LAZY_SPECIAL
};

Functions functions;

const lazy::Loaded& Opened() {
    static const lazy::Loaded library(LAZY_SONAME, {
#define LAZY_SPECIAL(name) lazy::Find(#name, &functions.name),
#include LAZY_LIST
#undef LAZY_SPECIAL
#undef LAZY_ON
#undef LAZY_FUNCTION
    }, LAZY_OPENED);
    return library;
}

const Functions* Lib() { return Opened().ok() ? &functions : nullptr; }

bool Available() { return Opened().ok(); }
std::string Problem() { return Opened().problem(); }

}  // namespace

#define LAZY_FUNCTION(result, name, parameters, arguments, fallback) \
    result name parameters {                                         \
        const Functions* f = Lib();                                  \
        return f ? f->name arguments : fallback;                     \
    }
#define LAZY_ON(handle, result, name, parameters, arguments, fallback) \
    result name parameters {                                           \
        const Functions* f = handle ? Lib() : nullptr;                 \
        return f ? f->name arguments : fallback;                       \
    }
#define LAZY_SPECIAL(name)
#include LAZY_LIST
#undef LAZY_SPECIAL
#undef LAZY_ON
#undef LAZY_FUNCTION
#undef LAZY_OPENED
