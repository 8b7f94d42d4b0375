/*
 * Opens a library and fills the caller's pointers all or none, keeping the reason for a failure
 * for problem().
 */
#include "dlopen.h"

#include <dlfcn.h>

namespace lazy {

Loaded::Loaded(const char* soname, std::initializer_list<Function> functions, void (*opened)())
    : soname_(soname) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        why_ = why ? why : "not found";
        return;
    }
    for (const Function& f : functions) {
        void* address = dlsym(library, f.name);
        if (!address) {
            why_ = std::string(f.name) + " is missing from it";
            dlclose(library);
            // Pointers stored before the missing name could dangle once the library is closed.
            for (const Function& g : functions) g.store(g.pointer, nullptr);
            return;
        }
        f.store(f.pointer, address);
    }
    ok_ = true;
    // Still inside the initialisation of Opened()'s static, so opened must use the pointers
    // directly: calling Lib() would re-enter it.
    if (opened) opened();
}

std::string Loaded::problem() const {
    return std::string(soname_) + ", which cannot be loaded (" + why_ + ")";
}

}  // namespace lazy
