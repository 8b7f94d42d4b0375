// A library opened with dlopen on first use and the functions of its list
// found in it with dlsym: what the forwarders of lazy.h share. Each
// forwarder unit expands its list (forwarders.h) into a table of pointers
// and a Loaded made on its first call (a function-local static, so that
// the first call of any thread opens it once):
//
//   static const lazy::Loaded library(KORVID_LIBWEBP, {
//       lazy::Find("WebPGetInfo", &functions.WebPGetInfo), ...});
//
// The forwarders are built into the program in the library's place: the
// program links no such library itself, so nothing of it is loaded at
// start-up. Nothing of them is exported from korvid or libkorvid.so, so
// the library's own calls of its functions stay within the library.
#pragma once

#include <initializer_list>
#include <string>

namespace lazy {

// A function to find: its name, and the pointer that takes its address.
struct Function {
    const char* name;
    void* pointer;
    void (*store)(void* pointer, void* address);
};

template <typename F>
Function Find(const char* name, F* pointer) {
    return {name, pointer,
            [](void* to, void* address) { *static_cast<F*>(to) = reinterpret_cast<F>(address); }};
}

// A library opened (RTLD_NOW, RTLD_LOCAL) with every function of its list
// found, and then opened() called when there is one; or, when it cannot be
// opened or lacks one of them, closed again with the reason kept.
class Loaded {
public:
    Loaded(const char* soname, std::initializer_list<Function> functions,
           void (*opened)() = nullptr);
    bool ok() const { return ok_; }
    // "SONAME, which cannot be loaded (WHY)".
    std::string problem() const;

private:
    const char* soname_;
    bool ok_ = false;
    std::string why_;
};

}  // namespace lazy
