/*
 * Pins down the edge rules of the rectangle functions: truncation and saturation, touching edges,
 * and NaN. It also covers the conversion of points to integer points and the encoding strings of
 * the related types. Fractions such as 9.5 and 2.5 are exact in binary, so results can be compared
 * with plain equality.
 */
#include "RizuDuvadudova/YRect.h"

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(YRect, TruncationGoesTowardZeroThroughThirtyTwoBits) {
    YRect r = YMakeTruncatedRect(1.9, -1.9, 2.5, -0.4);
    EXPECT_EQ(r.x, 1.0);
    EXPECT_EQ(r.y, -1.0);
    EXPECT_EQ(r.width, 2.0);
    EXPECT_EQ(r.height, 0.0);
    // The equality check above cannot show this, since -0.0 == 0.0.
    EXPECT_FALSE(std::signbit(r.height)); // through an integer: no negative zero

    // Beyond the 32-bit range the values saturate; NaN becomes 0.
    YRect wide = YTruncateRect(YMakeRect(1e12, -1e12, std::nan(""), 2147483647.5));
    EXPECT_EQ(wide.x, 2147483647.0);
    EXPECT_EQ(wide.y, -2147483648.0);
    EXPECT_EQ(wide.width, 0.0);
    // 2147483647.5 is still below 2147483648, so it is truncated by the cast and not by the
    // saturation branch.
    EXPECT_EQ(wide.height, 2147483647.0);
}

TEST(YRect, UnionIntersectionAndContainment) {
    YRect a = YMakeRect(0, 0, 10, 10);
    YRect touching = YMakeRect(10, 0, 5, 5);
    // Reaches from 9.5 to 10.5 on both axes, so it shares a 0.5 by 0.5 corner with a.
    YRect overlapping = YMakeRect(9.5, 9.5, 1, 1);
    EXPECT_FALSE(YRectsIntersect(a, touching));
    EXPECT_TRUE(YRectsIntersect(a, overlapping));
    EXPECT_TRUE(YEqualRects(YRectUnion(a, touching), YMakeRect(0, 0, 15, 10)));
    // The far edges are max(-1, 6) = 6 and max(4, 1) = 4, which gives width 6 - (-2) = 8 and
    // height 4 - (-1) = 5.
    EXPECT_TRUE(
        YEqualRects(YRectUnion(YMakeRect(-2, 3, 1, 1), YMakeRect(4, -1, 2, 2)), YMakeRect(-2, -1, 8, 5)));

    EXPECT_TRUE(YPointInRect(YMakePoint(0, 0), a));
    EXPECT_TRUE(YPointInRect(YMakePoint(9.999, 9.999), a));
    EXPECT_FALSE(YPointInRect(YMakePoint(10, 5), a));
    EXPECT_FALSE(YPointInRect(YMakePoint(5, -0.001), a));

    EXPECT_TRUE(YEqualRects(a, YMakeRect(0, 0, 10, 10)));
    EXPECT_FALSE(YEqualRects(a, YMakeRect(0, 0, 10, 10.5)));
    YRect withNaN = YMakeRect(0, std::nan(""), 1, 1);
    // Even the same object is unequal to itself here, as NaN never compares equal.
    EXPECT_FALSE(YEqualRects(withNaN, withNaN));
    EXPECT_EQ(a.origin(), YMakePoint(0, 0));
    EXPECT_EQ(a.size(), YMakeSize(10, 10));
}

// Integer points saturate at the 64-bit limits, unlike the 32-bit limits of rectangle truncation.
TEST(YRect, PointTruncationToIntegers) {
    EXPECT_EQ(YIntPointFromPoint(YMakePoint(2.9, -2.9)), YMakeIntPoint(2, -2));
    EXPECT_EQ(YIntPointFromPoint(YMakePoint(1e300, std::nan(""))), YMakeIntPoint(INT64_MAX, 0));
    EXPECT_EQ(YIntPointFromPoint(YMakePoint(-1e300, 0)), YMakeIntPoint(INT64_MIN, 0));
}

TEST(YRect, TypeEncodings) {
    EXPECT_STREQ(YPointTypeEncoding(), "{YPoint=ff}");
    EXPECT_STREQ(YSizeTypeEncoding(), "{YSize=ff}");
    EXPECT_STREQ(YRectTypeEncoding(), "{YRect=ffff}");
    EXPECT_STREQ(YIntPointTypeEncoding(), "{YIntPoint=LL}");
    EXPECT_STREQ(YIntSizeTypeEncoding(), "{YIntSize=LL}");
}

} // namespace
