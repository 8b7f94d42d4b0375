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

TEST(GdMessages, EachLineEndsWithANewlineAfterTheRunningFunction) {
    EXPECT_EQ(Said(LOG_WARNING, "EOF before image was complete"),
              "GD Warning: EOF before image was complete\n");
    Call outer(*FindFunction("GdImageCreateFromPng"), 0, nullptr, nullptr);
    EXPECT_EQ(Said(LOG_WARNING, "gd-png error: %s %d\n", "setjmp returns error condition", 1),
              "GdImageCreateFromPng: GD Warning: gd-png error: setjmp returns error condition 1\n");
    {
        Call inner(*FindFunction("GdImageCreate"), 0, nullptr, nullptr);
        EXPECT_EQ(Said(LOG_ERR, "one\ntwo\n\n"),
                  "GdImageCreate: GD Error: one\nGdImageCreate: GD Error: two\n");
    }
    EXPECT_EQ(Said(LOG_DEBUG, "x"), "GdImageCreateFromPng: GD Debug: x\n");
    EXPECT_EQ(Said(LOG_CRIT, "y"), "GdImageCreateFromPng: y\n");
    EXPECT_EQ(Said(LOG_WARNING, "\n"), "");
    std::string longest(3000, 'w');
    EXPECT_EQ(Said(LOG_NOTICE, "%s", longest.c_str()),
              "GdImageCreateFromPng: GD Notice: " + longest.substr(0, 2047) + "\n");
}

}  // namespace
