/*
 * Pins the edge behaviour of the YMath helpers: range ends, crossed bounds, tolerance limits,
 * signed zero and NaN.
 */
#include "RizuDuvadudova/YMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(YMath, WrapBringsValuesIntoTheHalfOpenRange)
{
    // The upper bound itself wraps to the lower one: for 1 in -1..1, fmod(2, 2) is 0, giving -1.
    // For -1.5, fmod(-0.5, 2) leaves -0.5, so the sum -1.5 needs one period more and ends at 0.5.
    const struct {
        double value, min, max, expected;
    } cases[] = {
        {370, 0, 360, 10}, {-10, 0, 360, 350}, {5, 3, 3, 3},   {360, 0, 360, 0},   {0, 0, 360, 0},
        {-360, 0, 360, 0}, {725, 0, 360, 5},   {1, -1, 1, -1}, {-1.5, -1, 1, 0.5}, {7.25, 2, 3, 2.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(YMath::wrap(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
}

TEST(YMath, ClampTestsTheMaximumFirst)
{
    // 5 exceeds the maximum 0 and returns at once; testing the minimum first would give 10.
    EXPECT_EQ(YMath::clamp(5, 10, 0), 0);
    EXPECT_EQ(YMath::clamp(5, 0, 10), 5);
    EXPECT_EQ(YMath::clamp(-1, 0, 10), 0);
    EXPECT_EQ(YMath::clamp(11, 0, 10), 10);
    // With crossed bounds a value above the maximum gets it; one below the minimum gets that.
    EXPECT_EQ(YMath::clamp(-5, 10, 0), 10);
}

TEST(YMath, CompareWithTolerance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(YMath::compareWithTolerance(0.05, 0.1), 0);
    EXPECT_EQ(YMath::compareWithTolerance(-0.2, 0.1), -1);
    EXPECT_EQ(YMath::compareWithTolerance(0.2, 0.1), 1);
    // The limits are exclusive on both sides, so a value exactly at the tolerance counts as equal.
    EXPECT_EQ(YMath::compareWithTolerance(0.1, 0.1), 0);
    EXPECT_EQ(YMath::compareWithTolerance(-0.1, 0.1), 0);
    EXPECT_EQ(YMath::compareWithTolerance(nan, 0.1), 0);
}

TEST(YMath, AbsAndRoundKeepTheirEdgeMeanings)
{
    EXPECT_EQ(YMath::abs(-2.5), 2.5);
    // Needs signbit because -0.0 == 0.0 holds.
    EXPECT_TRUE(std::signbit(YMath::abs(-0.0))); // -0 comes back unchanged
    EXPECT_TRUE(std::isnan(YMath::abs(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(YMath::round(2.5), 3);
    EXPECT_EQ(YMath::round(-2.5), -3);
    EXPECT_EQ(YMath::fmod(-7, 3), -1);
    EXPECT_DOUBLE_EQ(YMath::atan2(1, 1), M_PI / 4);
}
