// The functions about the package itself: GdLoadFuncs, GdDropFuncs and
// GdVariable (the variables DEBUG, DEBUGFILE and VERSION).
#include "functions.h"

#include <string>

int InitialisePackage() {
    TraceRoutine("InitialisePackage", nullptr);
    gdSetErrorMethod(GdMessage);
    return 0;
}

// What a program set for the whole process ends with it.
int ShutdownPackage() {
    ResetFontNames();
    return 0;
}

// GdLoadFuncs(...) -> 0. Under korvid the host has registered every function
// already; loaded as a library, this registers them.
int LoadFuncs(Args<fn::GdLoadFuncs> c) { return c.value(LoadRxFunctions()); }

// GdDropFuncs([UNLOAD]) -> 0, every function deregistered.
int DropFuncs(Args<fn::GdDropFuncs> c) {
    DeregisterRxFunctions(c.read<1>());
    return c.value(0);
}

// GdVersionString() -> gd's version
int VersionString(Args<fn::GdVersionString> c) { return c.text(GD_VERSION_STRING); }

// GdVariable(name [, value]) -> the value, 0 or 1 after setting, or an error text.
int Variable(Args<fn::GdVariable> c) {
    bool set = c.count() == 2;
    NamedVariable variable = c.read<1>();
    switch (variable.setting) {
    case Setting::Debug: {
        if (!set) return c.text(std::to_string(RxGetRunFlags()).c_str());
        NewValue value = c.read<2>();
        if (!value.unsigned_) return c.text("ERROR: Invalid DEBUG value. Cannot set variable; DEBUG");
        RxSetRunFlags(value.number);
        return c.value(0);
    }
    case Setting::Version:
        if (set) return c.text("ERROR: Cannot set variable; VERSION");
        return c.text((std::string(PackageName) + " " + PackageVersion + " " + PackageDate).c_str());
    case Setting::DebugFile:
        if (!set) return c.text(RxGetTraceFile());
        return c.value(RxSetTraceFile(c.read<2>().text.c_str()));
    case Setting::None:
        break;
    }
    return c.text(("ERROR: Invalid variable; " + variable.name).c_str());
}
