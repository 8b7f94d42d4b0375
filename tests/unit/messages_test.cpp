// gd's messages through the package's error method: one line each, after
// the name of the function whose call is running.
#include "call.h"
#include "table.h"

#include <gtest/gtest.h>

#include <syslog.h>

#include <cstdarg>
#include <string>

namespace {

std::string Said(int priority, const char* format, ...) {
    va_list args;
    va_start(args, format);
    testing::internal::CaptureStderr();
    GdMessage(priority, format, args);
    va_end(args);
    return testing::internal::GetCapturedStderr();
}

// The call opened last, as the interpreter opens one: its registered name.
void Open(const char* name) { CallPrologue(name, 0, nullptr); }

TEST(GdMessages, EachLineEndsWithANewlineAfterTheRunningFunction) {
    if (CurrentState()) TermCalder();
    EXPECT_EQ(Said(LOG_WARNING, "EOF before image was complete"),
              "GD Warning: EOF before image was complete\n");
    Open("korvid");  // the host's own call names no function
    EXPECT_EQ(Said(LOG_WARNING, "w"), "GD Warning: w\n");
    Open("GDIMAGECREATE");
    EXPECT_EQ(Said(LOG_ERR, "one\ntwo\n\n"),
              "GdImageCreate: GD Error: one\nGdImageCreate: GD Error: two\n");
    Open("gdimagecreatefrompng");
    EXPECT_EQ(Said(LOG_WARNING, "gd-png error: %s %d\n", "setjmp returns error condition", 1),
              "GdImageCreateFromPng: GD Warning: gd-png error: setjmp returns error condition 1\n");
    EXPECT_EQ(Said(LOG_DEBUG, "x"), "GdImageCreateFromPng: GD Debug: x\n");
    EXPECT_EQ(Said(LOG_CRIT, "y"), "GdImageCreateFromPng: y\n");
    EXPECT_EQ(Said(LOG_WARNING, "\n"), "");
    std::string longest(3000, 'w');
    EXPECT_EQ(Said(LOG_NOTICE, "%s", longest.c_str()),
              "GdImageCreateFromPng: GD Notice: " + longest.substr(0, 2047) + "\n");
    TermCalder();
}

}  // namespace
