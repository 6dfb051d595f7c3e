/*
 * Tests the cubic solver against hand-made equations and against a generated set whose roots are
 * known as fractions, then the Gaussian kernel for shape, sum and edge radii. The solver tests
 * that compare roots go through solve, which sorts them, and expectRoots, which compares count and
 * values.
 */
#include "ZoduDideruz/Geometry/YNumerics.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<double> solve(double a, double b, double c, double d)
{
    // Filled with NaN so that a root counted but never written fails the comparison.
    double roots[3] = {NAN, NAN, NAN};
    int n = YSolveCubic(roots, a, b, c, d);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 3);
    // Clamped so that a wrong count, already reported above, cannot make the copy read outside the
    // array.
    std::vector<double> found(roots, roots + std::clamp(n, 0, 3));
    // The solver promises no order, while the expected lists are ascending.
    std::sort(found.begin(), found.end());
    return found;
}

void expectRoots(const std::vector<double>& found, const std::vector<double>& expected, double tolerance)
{
    // The sizes must agree before the loop indexes both lists; a failed ASSERT leaves this
    // function only, so the caller goes on to its next case.
    ASSERT_EQ(found.size(), expected.size());
    // The tolerance is relative for roots beyond ±1 and absolute nearer 0: at 1e-9, a root of 40
    // may be off by 4e-8.
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i])));
}

TEST(YSolveCubic, KnownEquationsOfEachDegree)
{
    struct Case {
        double a, b, c, d;
        std::vector<double> roots;
    } cases[] = {
        {1, -6, 11, -6, {1, 2, 3}},
        {0, 1, -3, 2, {1, 2}},
        {0, 0, 2, -4, {2}},
        {2, 0, 0, -16, {2}},    // one real root, two complex
        {1, -4, 5, -2, {1, 2}}, // (x - 1)² (x - 2): the double root once
        {1, -3, 3, -1, {1}},    // (x - 1)³
        {0, 1, -2, 1, {1}},     // (x - 1)²
        {0, 1, 0, 1, {}},       // x² + 1
        {0, 0, 0, 5, {}},       // no unknown left
        {0, 0, 0, 0, {}},
        {1e-7, 1, -3, 2, {1, 2}}, // a leading coefficient this small is taken as
                                  // 0
        {-1, 0, 1, 0, {-1, 0, 1}},
    };
    for (const Case& c : cases) {
        // Adds the coefficients to failures reported inside the helpers, which would otherwise not
        // tell which equation failed.
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        expectRoots(solve(c.a, c.b, c.c, c.d), c.roots, 1e-9);
    }
}

TEST(YSolveCubic, NonFiniteCoefficientsGiveNoRoot)
{
    double roots[3];
    EXPECT_EQ(YSolveCubic(roots, NAN, 1, 2, 3), 0);
    EXPECT_EQ(YSolveCubic(roots, 1, INFINITY, 2, 3), 0);
    EXPECT_EQ(YSolveCubic(roots, 0, 0, 1, NAN), 0);
    // A null destination gives 0 even for an equation with three roots.
    EXPECT_EQ(YSolveCubic(nullptr, 1, -6, 11, -6), 0);
}

// Cubics built from rational roots by Python's fractions: the coefficients are exact products of
// the roots, the expected roots the exact values (a quadratic factor without real roots adds none).
TEST(YSolveCubic, MatchesExactRootsFromPythonFractions)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The fixed seed repeats the same draws on each run. Of the 120 cases, 60 have three real
    // roots, 30 have one and 30 are quadratics. Roots of one case lie at least 1/2 apart, which
    // keeps double roots out of this set. Each output line holds four coefficients, the number of
    // roots, then the roots in ascending order.
    const std::string script = R"(
import random
from fractions import Fraction as F
random.seed(7)
def roots_apart(k):
    while True:
        r = sorted(F(random.randint(-40, 40), random.choice([1, 2, 4, 5])) for _ in range(k))
        if all(r[i + 1] - r[i] >= F(1, 2) for i in range(k - 1)):
            return r
for case in range(120):
    lead = F(random.choice([-3, -2, -1, 1, 2, 3]), random.choice([1, 2, 4]))
    kind = case % 4
    if kind < 2:   # three distinct real roots
        r = roots_apart(3)
        coefficients = [lead, -lead * sum(r), lead * (r[0] * r[1] + r[0] * r[2] + r[1] * r[2]), -lead * r[0] * r[1] * r[2]]
        real = r
    elif kind == 2:  # one real root and a quadratic factor x^2 + p x + q with p^2 < 4 q
        (s,) = roots_apart(1)
        p = F(random.randint(-6, 6), 2)
        q = p * p / 4 + F(random.randint(1, 20), 2)
        coefficients = [lead, lead * (p - s), lead * (q - s * p), -lead * s * q]
        real = [s]
    else:          # a quadratic with two real roots
        r = roots_apart(2)
        coefficients = [F(0), lead, -lead * (r[0] + r[1]), lead * r[0] * r[1]]
        real = r
    print(' '.join(repr(float(c)) for c in coefficients), len(real), ' '.join(repr(float(x)) for x in real))
)";
    const std::string path = halvane::test::testHome() + "/cubics.py";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before python3 opens it.
    std::ofstream(path) << script;
    FILE* pipe = popen(("python3 " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // A script that fails part way gives a non-zero status and stops the test before its partial
    // output is used.
    ASSERT_EQ(pclose(pipe), 0);

    std::istringstream lines(output);
    std::string line;
    int cases = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        double a, b, c, d;
        size_t count;
        fields >> a >> b >> c >> d >> count;
        std::vector<double> expected(count);
        for (double& root : expected)
            fields >> root;
        // Checked after the last root is read, so a short or malformed line fails here and not as
        // a wrong root.
        ASSERT_TRUE(fields) << line;
        SCOPED_TRACE(line);
        // Looser than the 1e-9 of the hand-made cases, as these coefficients are rounded to double
        // and can be much larger.
        expectRoots(solve(a, b, c, d), expected, 1e-7);
        ++cases;
    }
    // Without this count, empty output would pass with nothing compared.
    EXPECT_EQ(cases, 120);
}

float sum(const YTRawArray<float>& weights)
{
    // Added up in double, so that the check's own rounding stays far below the 1e-6 tolerance.
    double total = 0;
    for (float w : weights)
        total += w;
    return static_cast<float>(total);
}

TEST(YGaussianKernel, WeightsAreSymmetricPeakedAndNormalised)
{
    YTRawArray<float> weights;
    ASSERT_TRUE(YGaussianKernel(1, true, weights));
    ASSERT_EQ(weights.count, 9u);
    EXPECT_NEAR(sum(weights), 1.0f, 1e-6f);
    // Index 4 is the middle of the 3 × 3 kernel (1 × 3 + 1); all other weights must be smaller.
    for (uint64_t i = 0; i < 9; ++i)
        if (i != 4) {
            EXPECT_LT(weights[i], weights[4]);
        }
    // σ = 0.5: a neighbour weighs e^-2 of the middle, a corner e^-4.
    EXPECT_NEAR(weights[1] / weights[4], std::exp(-2.0), 1e-6);
    EXPECT_NEAR(weights[0] / weights[4], std::exp(-4.0), 1e-6);

    ASSERT_TRUE(YGaussianKernel(3, false, weights));
    ASSERT_EQ(weights.count, 49u);
    // Row 3, column 3 is the middle of the 7 × 7 kernel, where the unnormalised weight is exp(0) =
    // 1.
    EXPECT_FLOAT_EQ(weights[3 * 7 + 3], 1.0f);
    for (uint64_t i = 0; i < 7; ++i)
        for (uint64_t j = 0; j < 7; ++j) {
            // Exact equality holds: swapping i and j only swaps the two factors, and mirroring a
            // row only flips the sign of a number that is squared.
            EXPECT_EQ(weights[i * 7 + j], weights[j * 7 + i]);
            EXPECT_EQ(weights[i * 7 + j], weights[(6 - i) * 7 + j]);
        }
}

TEST(YGaussianKernel, RadiusZeroAndNegativeRadii)
{
    YTRawArray<float> weights;
    for (bool normalize : {false, true}) {
        ASSERT_TRUE(YGaussianKernel(0, normalize, weights));
        ASSERT_EQ(weights.count, 1u);
        EXPECT_EQ(weights[0], 1.0f);
    }
    // Leaves nine weights in the array, so that a rejected radius that touched it would show in
    // the count.
    ASSERT_TRUE(YGaussianKernel(1, false, weights));
    for (int32_t radius : {-1, -2, INT32_MIN}) {
        EXPECT_FALSE(YGaussianKernel(radius, true, weights));
        EXPECT_EQ(weights.count, 9u); // the earlier kernel is kept
    }
}

} // namespace
