// The affine matrix helpers, called as the interpreter calls them (through
// their registered handlers), against matrices and points worked out here
// from the definitions: a matrix a b c d e f takes x, y to a x + c y + e,
// b x + d y + f; a concatenation applies its first matrix first.
#include "calder.h"
#include "registered.h"
#include "table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Matrix = std::array<double, 6>;

const double Pi = std::acos(-1.0);

struct Point {
    double x, y;
};

Point Apply(const Matrix& m, Point p) {
    return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

std::string Text(const Matrix& m) {
    std::ostringstream text;
    text.precision(17);
    for (size_t i = 0; i < m.size(); ++i) text << (i ? " " : "") << m[i];
    return text.str();
}

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> numbers;
    std::istringstream in(text);
    for (std::string word; in >> word;) numbers.push_back(strtod(word.c_str(), nullptr));
    return numbers;
}

Matrix AsMatrix(const std::string& text) {
    std::vector<double> numbers = Numbers(text);
    Matrix m{};
    EXPECT_EQ(numbers.size(), m.size()) << text;
    for (size_t i = 0; i < m.size() && i < numbers.size(); ++i) m[i] = numbers[i];
    return m;
}

// Near within a few units in the last place of the larger (gd turns
// degrees into radians, which rounds).
void ExpectNear(double expected, double actual, const std::string& what) {
    double scale = std::max({1.0, std::fabs(expected), std::fabs(actual)});
    EXPECT_NEAR(actual, expected, 2e-15 * scale) << what;
}

void ExpectMatrix(const Matrix& expected, const std::string& actual, const std::string& what) {
    Matrix m = AsMatrix(actual);
    for (size_t i = 0; i < m.size(); ++i) ExpectNear(expected[i], m[i], what + ": \"" + actual + "\"");
}

class Affine : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("MOLVEN_DEBUG");
        ServePackage(KorvidPackage());
        ASSERT_EQ(StartCalder(nullptr), 0);
    }
    void TearDown() override { TermCalder(); }

    // The function's result, or "rejected"; what it wrote in said.
    std::string Call(const char* name, std::vector<std::string> words) {
        testing::internal::CaptureStderr();
        std::string result = CallRegistered(name, words);
        said = testing::internal::GetCapturedStderr();
        return result;
    }

    std::string said;
};

TEST_F(Affine, TheMakersGiveTheirMatrices) {
    double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    struct {
        const char* name;
        std::vector<std::string> arguments;
        Matrix expected;
    } cases[] = {
        {"GdAffineIdentity", {}, {1, 0, 0, 1, 0, 0}},
        {"GdAffineTranslate", {"3.5", "-2"}, {1, 0, 0, 1, 3.5, -2}},
        {"GdAffineScale", {"2", "0.25"}, {2, 0, 0, 0.25, 0, 0}},
        {"GdAffineScale", {"-1", "1e300"}, {-1, 0, 0, 1e300, 0, 0}},
        {"GdAffineRotate", {"30"}, {c30, s30, -s30, c30, 0, 0}},
        {"GdAffineRotate", {"-90"}, {0, -1, 1, 0, 0, 0}},
        {"GdAffineRotate", {"390"}, {c30, s30, -s30, c30, 0, 0}},
        {"GdAffineShearHorizontal", {"30"}, {1, 0, 1 / std::sqrt(3.0), 1, 0, 0}},
        {"GdAffineShearVertical", {"-45"}, {1, -1, 0, 1, 0, 0}},
        {"GdAffineFlip", {"1 2 3 4 5 6", "1", "0"}, {-1, -2, 3, 4, -5, 6}},
        {"GdAffineFlip", {"1 2 3 4 5 6", "0", "1"}, {1, 2, -3, -4, 5, -6}},
        {"GdAffineFlip", {"1 2 3 4 5 6", "0", "0"}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        std::string what = std::string(c.name) + "(" + (c.arguments.empty() ? "" : c.arguments[0]) + ")";
        ExpectMatrix(c.expected, Call(c.name, c.arguments), what);
    }
}

// Each result reads back as the very numbers it holds: passed on through
// a concatenation with the identity it comes back unchanged. No -0.
TEST_F(Affine, ResultsReadBackExactly) {
    for (std::string angle : {"30", "1", "89.9999999", "-123.456", "1e-300"}) {
        std::string m = Call("GdAffineRotate", {angle});
        EXPECT_EQ(Call("GdAffineConcat", {m, "1 0 0 1 0 0"}), m) << angle;
        Matrix exact = AsMatrix(m);
        double radians = strtod(angle.c_str(), nullptr) * Pi / 180;
        ExpectNear(std::cos(radians), exact[0], angle);
        ExpectNear(std::sin(radians), exact[1], angle);
    }
    std::string flipped = Call("GdAffineFlip", {"1 0 0 1 0 0", "1", "1"});
    EXPECT_EQ(flipped.find("-0"), std::string::npos) << flipped;
    ExpectMatrix({-1, 0, 0, -1, 0, 0}, flipped, "flipped");
}

// A concatenation takes a point where its first matrix and then its second
// would; an inverse takes a moved point back.
TEST_F(Affine, ConcatenationAndInverseMovePointsAsTheirMatricesDo) {
    std::vector<Matrix> matrices = {{2, 0.5, -1, 3, 10, -4}, {0.8660254, 0.5, -0.5, 0.8660254, 0, 0},
                                    {1, 0, 0, 1, 7, 8}, {-3, 0, 0, 0.25, -1e3, 2}, {0, 1, -1, 0, 0.5, 0.5}};
    std::vector<Point> points = {{0, 0}, {1, 0}, {0, 1}, {31, 20}, {-7.5, 3.25}};
    for (const Matrix& first : matrices) {
        std::string inverse = Call("GdAffineInvert", {Text(first)});
        for (const Matrix& second : matrices) {
            std::string product = Call("GdAffineConcat", {Text(first), Text(second)});
            for (Point p : points) {
                Point expected = Apply(second, Apply(first, p));
                Point got = Apply(AsMatrix(product), p);
                EXPECT_NEAR(got.x, expected.x, 1e-9) << Text(first) << " then " << Text(second);
                EXPECT_NEAR(got.y, expected.y, 1e-9) << Text(first) << " then " << Text(second);
            }
        }
        for (Point p : points) {
            Point back = Apply(AsMatrix(inverse), Apply(first, p));
            EXPECT_NEAR(back.x, p.x, 1e-9) << Text(first);
            EXPECT_NEAR(back.y, p.y, 1e-9) << Text(first);
            std::string point =
                Call("GdAffineApplyToPointF", {std::to_string(p.x), std::to_string(p.y), Text(first)});
            std::vector<double> moved = Numbers(point);
            ASSERT_EQ(moved.size(), 2u);
            Point expected = Apply(first, p);
            ExpectNear(expected.x, moved[0], "x of " + Text(first));
            ExpectNear(expected.y, moved[1], "y of " + Text(first));
        }
        double determinant = first[0] * first[3] - first[1] * first[2];
        double expansion = strtod(Call("GdAffineExpansion", {Text(first)}).c_str(), nullptr);
        ExpectNear(std::sqrt(std::fabs(determinant)), expansion, "expansion of " + Text(first));
    }
}

// A call and what it gives: a result, or the line that its rejection writes.
struct Gives {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected;
};

TEST_F(Affine, RectilinearAndEqualAreWithinAMillionth) {
    Gives cases[] = {
        {"GdAffineRectilinear", {"1 0 0 1 5 5"}, "1"},
        {"GdAffineRectilinear", {"0 2 -3 0 0 0"}, "1"},
        {"GdAffineRectilinear", {"2 9.9e-7 -9.9e-7 1 0 0"}, "1"},
        {"GdAffineRectilinear", {"2 1.1e-6 0 1 0 0"}, "0"},
        {"GdAffineRectilinear", {"0.8660254 0.5 -0.5 0.8660254 0 0"}, "0"},
        {"GdAffineEqual", {"1 0 0 1 0 0", "1.0000005 0 0 1 0 -5e-7"}, "1"},
        {"GdAffineEqual", {"1 0 0 1 0 0", "1 0 0 1 0 0.0000011"}, "0"},
        {"GdAffineEqual", {"1 2 3 4 5 6", "1 2 3 4 6 5"}, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(c.name, c.arguments), c.expected) << c.name << " " << c.arguments[0];
    std::string turned = Call("GdAffineRotate", {"90"});
    EXPECT_EQ(Call("GdAffineRectilinear", {turned}), "1");
    EXPECT_EQ(Call("GdAffineEqual", {turned, "0 1 -1 0 0 0"}), "1");
}

// gd's box: the least x and y of the rectangle's corners through the
// matrix cut to whole numbers towards 0, the width and height of their
// spread rounded up.
TEST_F(Affine, TheBoundingBoxIsTheCornersSpread) {
    struct {
        int width, height;
        Matrix m;
    } cases[] = {
        {31, 20, {0.8660254037844387, 0.5, -0.5, 0.8660254037844387, 0, 0}},
        {10, 10, {1, 0, 0, 1, -0.5, -0.5}},
        {100, 80, {-2, 0.25, 1.5, -1, 1000, -300}},
        {7, 0, {1, 0, 0, 1, 0, 0}},
        {100, 100, {1, 0, 0, 1, 1073741723, -1073741723}},
    };
    for (const auto& c : cases) {
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        for (Point corner : {Point{0, 0}, Point{double(c.width), 0}, Point{0, double(c.height)},
                             Point{double(c.width), double(c.height)}}) {
            Point p = Apply(c.m, corner);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        std::string expected = std::to_string(long(std::trunc(minX))) + " " +
                               std::to_string(long(std::trunc(minY))) + " " +
                               std::to_string(long(std::ceil(maxX - minX))) + " " +
                               std::to_string(long(std::ceil(maxY - minY)));
        std::vector<std::string> arguments = {std::to_string(c.width), std::to_string(c.height), Text(c.m)};
        EXPECT_EQ(Call("GdTransformAffineBoundingBox", arguments), expected) << Text(c.m);
    }
}

// What has no finite result, or no int box, is refused with a line that
// says why.
TEST_F(Affine, ResultsBeyondTheNumbersAreRefused) {
    Gives cases[] = {
        {"GdAffineInvert", {"1 2 2 4 5 6"}, "GdAffineInvert: argument 1: matrix \"1 2 2 4 5 6\" is not invertible\n"},
        {"GdAffineInvert", {"0 0 0 0 0 0"}, "GdAffineInvert: argument 1: matrix \"0 0 0 0 0 0\" is not invertible\n"},
        // gd 2.3.3 inverts a determinant of 1e-320 into infinities, and says it succeeded.
        {"GdAffineInvert", {"1e-160 0 0 1e-160 0 0"}, "GdAffineInvert: the result would hold a number too large to be finite\n"},
        {"GdAffineConcat", {"1e308 0 0 1e308 0 0", "10 0 0 10 0 0"},
         "GdAffineConcat: the result would hold a number too large to be finite\n"},
        {"GdAffineConcat", {"1 0 0 1 1e308 0", "1 0 0 1 1e308 0"},
         "GdAffineConcat: the result would hold a number too large to be finite\n"},
        {"GdAffineApplyToPointF", {"1e308", "0", "10 0 0 1 0 0"},
         "GdAffineApplyToPointF: the result would hold a number too large to be finite\n"},
        {"GdAffineExpansion", {"1e200 0 0 1e200 0 0"},
         "GdAffineExpansion: the result would hold a number too large to be finite\n"},
        // gd converts 1e11, 3e9 and NaN to an int for the box.
        {"GdTransformAffineBoundingBox", {"100", "100", "1e9 0 0 1e9 0 0"},
         "GdTransformAffineBoundingBox: argument 3: matrix \"1e9 0 0 1e9 0 0\" takes the 100 x 100 rectangle "
         "beyond the coordinates -1073741823 to 1073741823\n"},
        {"GdTransformAffineBoundingBox", {"100", "100", "1 0 0 1 3e9 0"},
         "GdTransformAffineBoundingBox: argument 3: matrix \"1 0 0 1 3e9 0\" takes the 100 x 100 rectangle "
         "beyond the coordinates -1073741823 to 1073741823\n"},
        {"GdTransformAffineBoundingBox", {"100", "100", "1 0 0 1 1073741724 0"},
         "GdTransformAffineBoundingBox: argument 3: matrix \"1 0 0 1 1073741724 0\" takes the 100 x 100 rectangle "
         "beyond the coordinates -1073741823 to 1073741823\n"},
        {"GdTransformAffineBoundingBox", {"1073741823", "1073741823", "1e300 0 -1e300 1 0 0"},
         "GdTransformAffineBoundingBox: argument 3: matrix \"1e300 0 -1e300 1 0 0\" takes the 1073741823 x "
         "1073741823 rectangle beyond the coordinates -1073741823 to 1073741823\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.name, c.arguments), "rejected") << c.name << " " << c.arguments[0];
        EXPECT_EQ(said, c.expected);
    }
}

// A matrix is six words separated by blanks, each wholly a finite decimal
// number as strtod reads one (without hexadecimal, infinity and NaN).
TEST_F(Affine, AMatrixIsSixFiniteNumbers) {
    struct {
        std::string text;
        Matrix read;  // all zero: refused
    } cases[] = {
        {"1 0 0 1 0 0", {1, 0, 0, 1, 0, 0}},
        {"  2\t0  0 3 -4 5  ", {2, 0, 0, 3, -4, 5}},
        {"+1 -0 .5 1. 1e3 -2.5E-3", {1, 0, 0.5, 1, 1000, -0.0025}},
        {"1e-320 0 0 1 0 0", {1e-320, 0, 0, 1, 0, 0}},
        {"", {}},
        {"1 2 3", {}},
        {"1 0 0 1 0", {}},
        {"1 0 0 1 0 0 0", {}},
        {"1,0,0,1,0,0", {}},
        {"1, 0, 0, 1, 0, 0", {}},
        {"3x 0 0 1 0 0", {}},
        {"1e 0 0 1 0 0", {}},
        {"- 0 0 1 0 0", {}},
        {"0x10 0 0 1 0 0", {}},
        {"inf 0 0 1 0 0", {}},
        {"nan 0 0 1 0 0", {}},
        {"1e400 0 0 1 0 0", {}},
        {"1 0 0 1 0 -1e309", {}},
        {"1 0 0 1 0\n0", {}},
        {"1 0 0 1 0 \n0", {}},
        {std::string("1 0 0 1 0 0\0", 12), {}},
        {std::string("1 0 0 1 0\0 0", 12), {}},
    };
    for (const auto& c : cases) {
        std::string got = Call("GdAffineConcat", {c.text, "1 0 0 1 0 0"});
        if (c.read == Matrix{}) {
            EXPECT_EQ(got, "rejected") << "\"" << c.text << "\"";
            EXPECT_NE(said.find("GdAffineConcat: argument 1: m1 \""), std::string::npos) << said;
        } else {
            EXPECT_EQ(AsMatrix(got), c.read) << "\"" << c.text << "\"";
        }
    }
}

}  // namespace
