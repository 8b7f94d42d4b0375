// The functions about the package itself: GdLoadFuncs, GdDropFuncs and
// GdVariable (the variables DEBUG, DEBUGFILE and VERSION).
#include "functions.h"
#include "images.h"

#include <cstring>
#include <string>

int InitialisePackage() {
    TraceRoutine("InitialisePackage", nullptr);
    gdSetErrorMethod(GdMessage);
    return 0;
}

// The images a program did not destroy go with it.
int ShutdownPackage() {
    images::DestroyAll();
    return 0;
}

// GdLoadFuncs(...) -> 0. Under korvid the host has registered every function
// already; loaded as a library, this registers them.
int LoadFuncs(Call& c) { return c.value(LoadRxFunctions()); }

// GdDropFuncs([UNLOAD]) -> 0, every function deregistered.
int DropFuncs(Call& c) {
    const RXSTRING* word = c.count() >= 1 ? &c.arg(1) : nullptr;
    bool report = word && word->strptr && word->strlength == 6 &&
                   CompareNoCase(word->strptr, "UNLOAD", 6) == 0;
    DeregisterRxFunctions(report);
    return c.value(0);
}

namespace {

enum class Setting { Debug, Version, DebugFile, None };

// The first name of which the argument is a leading part, case and all.
Setting Select(const RXSTRING& name) {
    static const struct {
        const char* name;
        Setting setting;
    } names[] = {{"DEBUG", Setting::Debug}, {"VERSION", Setting::Version},
                 {"DEBUGFILE", Setting::DebugFile}};
    size_t length = name.strptr ? name.strlength : 0;
    for (const auto& row : names)
        if (length <= strlen(row.name) && (length == 0 || memcmp(name.strptr, row.name, length) == 0))
            return row.setting;
    return Setting::None;
}

}  // namespace

// GdVersionString() -> gd's version
int VersionString(Call& c) { return c.text(GD_VERSION_STRING); }

// GdVariable(name [, value]) -> the value, 0 or 1 after setting, or an error text.
int Variable(Call& c) {
    bool set = c.count() == 2;
    switch (Select(c.arg(1))) {
    case Setting::Debug: {
        if (!set) return c.text(std::to_string(RxGetRunFlags()).c_str());
        int32_t flags = c.number(2);
        if (!c.ok()) return c.text("ERROR: Invalid DEBUG value. Cannot set variable; DEBUG");
        RxSetRunFlags(flags);
        return c.value(0);
    }
    case Setting::Version:
        if (set) return c.text("ERROR: Cannot set variable; VERSION");
        return c.text((std::string(PackageName) + " " + PackageVersion + " " + PackageDate).c_str());
    case Setting::DebugFile:
        if (!set) return c.text(RxGetTraceFile());
        return c.value(RxSetTraceFile(c.text(2).c_str()));
    case Setting::None:
        break;
    }
    return c.text(("ERROR: Invalid variable; " + c.text(1)).c_str());
}
