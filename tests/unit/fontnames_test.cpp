// Fonts by name (GdFTUseFontConfig) are the process's state, as gd's own
// switch is: what a program set ends with the runtime (TermCalder), so that
// a host that runs one program after another in a process starts each with
// fonts by file, and no name is found through what an earlier one looked
// up. The functions are called as the interpreter calls them.
#include "calder.h"
#include "registered.h"
#include "lazy.h"
#include "table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Text on a circle in the font of a name: gd's error text, or "".
std::string Circle(const std::string& font) {
    std::string im = CallRegistered("GdImageCreateTrueColor", {"100", "100"});
    std::string error = CallRegistered("GdImageStringFTCircle", {im, "50", "50", "40", "12", "0.8", font, "10",
                                                          "top", "bottom", "255"});
    CallRegistered("GdImageDestroy", {im});
    return error;
}

TEST(FontNames, EndWithTheRuntime) {
    if (!lazy::Fontconfig.available()) GTEST_SKIP() << "fontconfig refused";
    unsetenv("MOLVEN_DEBUG");
    ServePackage(KorvidPackage());
    ASSERT_EQ(StartCalder(nullptr), 0);
    EXPECT_EQ(Circle("DejaVu Sans"), "Could not find/open font") << "fonts by file at first";
    EXPECT_EQ(CallRegistered("GdFTUseFontConfig", {"1"}), "1");
    EXPECT_EQ(Circle("DejaVu Sans"), "");
    EXPECT_EQ(TermCalder(), 0);

    ASSERT_EQ(StartCalder(nullptr), 0);
    EXPECT_EQ(Circle("DejaVu Sans"), "Could not find/open font") << "fonts by file again";
    EXPECT_EQ(CallRegistered("GdFTUseFontConfig", {"1"}), "1");
    EXPECT_EQ(Circle("DejaVu Sans"), "");
    EXPECT_EQ(CallRegistered("GdFTUseFontConfig", {"0"}), "1");
    EXPECT_EQ(Circle("DejaVu Sans"), "Could not find/open font") << "switched off";
    EXPECT_EQ(TermCalder(), 0);
}

}  // namespace
