// The pixel budget as KORVID_MAX_PIXELS sets it: what a setting means,
// what is refused at the edge of it, and what the messages say of it.
#include "budget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// KORVID_MAX_PIXELS for the life of one; unset afterwards.
class Setting {
public:
    // A null value removes the variable rather than setting it, so a table row can ask for the
    // unset case. The last argument to setenv makes it replace a value already in the environment.
    explicit Setting(const char* value) {
        if (value) setenv("KORVID_MAX_PIXELS", value, 1);
        else unsetenv("KORVID_MAX_PIXELS");
    }
    ~Setting() { unsetenv("KORVID_MAX_PIXELS"); }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
};

const std::string Said = " pixels (KORVID_MAX_PIXELS)";

TEST(PixelBudget, TheVariableSetsItOrTheDefaultStands) {
    struct {
        const char* value;
        uint64_t pixels;
        // Empty marks a setting that is refused. The loop then builds the message from value
        // itself, so such a row needs a non-null value: std::string cannot be made from a null
        // pointer.
        std::string named;
    } cases[] = {
        {nullptr, 134217728, "the budget of 134217728" + Said},
        {"", 134217728, "the budget of 134217728" + Said},
        {"   ", 134217728, "the budget of 134217728" + Said},
        {"1200", 1200, "the budget of 1200" + Said},
        {" 1200 ", 1200, "the budget of 1200" + Said},
        {"1", 1, "the budget of 1" + Said},
        {"1200.9", 1200, "the budget of 1200" + Said},              // the fraction cut off
        {"1.5E+9", 1500000000, "the budget of 1500000000" + Said},  // as REXX writes it
        {"2147483647", 2147483647, "the budget of 2147483647" + Said},
        {"5000000000", 2147483647, "the budget of 2147483647" + Said},  // gd's int holds no more
        {"1e400", 134217728, ""},
        {"0", 134217728, ""},
        {"0.5", 134217728, ""},
        {"-5", 134217728, ""},
        {"+5", 134217728, ""},
        {"abc", 134217728, ""},
        {"12 pixels", 134217728, ""},
        {"0x10", 134217728, ""},
        {"inf", 134217728, ""},
        {"nan", 134217728, ""},
        {".5e3", 134217728, ""},
    };
    for (const auto& c : cases) {
        // Lives for one round, so no row sees the setting of the row before. The test holds only
        // if the budget follows the variable at each change instead of keeping its first reading.
        Setting setting(c.value);
        std::string named = c.named.empty() ? "the budget of 134217728 pixels (the default: "
                                              "KORVID_MAX_PIXELS \"" + std::string(c.value) +
                                                  "\" is no number of pixels)"
                                            : c.named;
        EXPECT_EQ(budget::Pixels(), c.pixels) << (c.value ? c.value : "unset");
        EXPECT_EQ(budget::Named(), named) << (c.value ? c.value : "unset");
    }
}

TEST(PixelBudget, AnImageIsWithinUpToTheLastPixel) {
    Setting setting("1200");
    struct {
        uint64_t width, height, weight;
        // The weight multiplies the area: 16 x 15 x 5 is exactly 1200 and fits, 241 x 1 x 5 is
        // 1205 and does not. A zero side makes the product 0, which is within however long the
        // other side is.
        bool within;
    } cases[] = {
        {40, 30, 1, true},   {1200, 1, 1, true},  {1, 1200, 1, true},   {1201, 1, 1, false},
        {41, 30, 1, false},  {40, 31, 1, false},  {16, 15, 5, true},    {241, 1, 5, false},
        {0, 5000, 1, true},  {5000, 0, 1, true},  {4294967295, 4294967295, 1, false},
        {1, 1, 1201, false}, {1, 1, 1200, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(budget::Within(c.width, c.height, c.weight), c.within)
            << c.width << " x " << c.height << " x " << c.weight;
}

// With a budget of 1000 the limit is 16 x 1000 = 16000 steps, and that last step is still allowed.
// Area only words a size: 400000000 pixels are far over this budget and are spelled out all the
// same.
TEST(PixelBudget, WorkIsSixteenStepsForEachPixelOfIt) {
    Setting setting("1000");
    EXPECT_TRUE(budget::WorkWithin(16000));
    EXPECT_FALSE(budget::WorkWithin(16001));
    EXPECT_EQ(budget::Area(20000, 20000), "20000 x 20000 pixels (400000000)");
}

}  // namespace
