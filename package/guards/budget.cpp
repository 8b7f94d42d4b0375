#include "budget.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace budget {
namespace {

constexpr const char* Variable = "KORVID_MAX_PIXELS";

// What KORVID_MAX_PIXELS holds: a number of pixels (0 when it is unset or
// empty), or not.
struct Setting {
    uint64_t pixels = 0;
    bool number = true;
    const char* text = nullptr;
};

// A number of at least one pixel, in digits or as REXX writes a large one
// under its NUMERIC DIGITS (1.5E+9), with blanks around it; a fraction is
// cut off, and a number above MostPixels is that.
Setting Read() {
    Setting setting;
    setting.text = getenv(Variable);
    if (!setting.text) return setting;
    const char* first = setting.text + strspn(setting.text, " ");
    const char* end = first + strlen(first);
    while (end > first && end[-1] == ' ') --end;
    if (first == end) return setting;
    double value = 0;
    auto read = std::from_chars(first, end, value);
    setting.number = *first >= '0' && *first <= '9' && read.ptr == end && std::isfinite(value) && value >= 1;
    if (setting.number) setting.pixels = value < double(MostPixels) ? uint64_t(value) : MostPixels;
    return setting;
}

}  // namespace

uint64_t Pixels() {
    Setting setting = Read();
    return setting.pixels ? setting.pixels : DefaultPixels;
}

bool Within(uint64_t width, uint64_t height, uint64_t weight) {
    return height == 0 || weight == 0 || width <= Pixels() / weight / height;
}

bool WorkWithin(uint64_t steps) { return steps <= StepsPerPixel * Pixels(); }

std::string Named() {
    Setting setting = Read();
    std::string named = "the budget of " + std::to_string(Pixels()) + " pixels (";
    if (setting.number) return named + Variable + ")";
    std::string text = std::string(setting.text).substr(0, 60);
    return named + "the default: " + Variable + " \"" + text + "\" is no number of pixels)";
}

std::string Area(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels (" +
           std::to_string(width * height) + ")";
}

}  // namespace budget
