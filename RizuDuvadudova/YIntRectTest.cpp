/*
 * Checks the rectangle functions against values worked out by hand. Tables cover the symmetric
 * cases of overlap and rounding, and single expectations cover unions, corners, containment and
 * edges that pass the 64-bit limits.
 */
#include "RizuDuvadudova/YIntRect.h"

#include <gtest/gtest.h>

namespace {

TEST(YIntRect, IntersectionOfOverlappingTouchingAndSeparateRectangles) {
    struct Case {
        YIntRect a;
        YIntRect b;
        YIntRect intersection;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}}, // touching at an edge
        {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 10, 1, 1}, {0, 0, 0, 0}}, // touching at a corner
        {{-5, -5, 3, 3}, {5, 5, 3, 3}, {0, 0, 0, 0}},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
        {{-10, -10, 15, 12}, {-3, 0, 100, 100}, {-3, 0, 8, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height);
        // Both argument orders are tried, since overlap must not depend on which rectangle comes
        // first.
        EXPECT_EQ(YIntRectIntersection(c.a, c.b), c.intersection);
        EXPECT_EQ(YIntRectIntersection(c.b, c.a), c.intersection);
        // The table's empty results are all zeros, so the width alone tells whether the pair
        // overlaps.
        bool overlaps = c.intersection.width != 0;
        EXPECT_EQ(YIntRectsIntersect(c.a, c.b), overlaps);
        EXPECT_EQ(YIntRectsIntersect(c.b, c.a), overlaps);
    }
}

TEST(YIntRect, UnionCornersAndContainment) {
    // The far edges are 25 and 10, which gives a size of 25 - 0 by 10 - (-5) = 15.
    EXPECT_EQ(YIntRectUnion(YMakeIntRect(0, 0, 10, 10), YMakeIntRect(20, -5, 5, 5)),
              YMakeIntRect(0, -5, 25, 15));
    EXPECT_EQ(YMakeIntRectFromCorners(3, 4, 10, 6), YMakeIntRect(3, 4, 7, 2));
    YIntRect r = YMakeIntRect(2, 3, 4, 5);
    EXPECT_TRUE(YIntPointInRect(2, 3, r));
    // The far edges are 2 + 4 = 6 and 3 + 5 = 8, so (5, 7) is the last point inside.
    EXPECT_TRUE(YIntPointInRect(5, 7, r));
    EXPECT_FALSE(YIntPointInRect(6, 3, r));
    EXPECT_FALSE(YIntPointInRect(2, 8, r));
    EXPECT_EQ(r.origin(), YMakeIntPoint(2, 3));
    EXPECT_EQ(r.size(), YMakeIntSize(4, 5));
    EXPECT_STREQ(YIntRectTypeEncoding(), "{YIntRect=LLLL}");
}

// Far edges at the 64-bit limits saturate instead of overflowing (undefined behaviour).
TEST(YIntRect, ExtremeRectanglesDoNotOverflow) {
    // The right edge would be INT64_MAX + 95 and clamps to INT64_MAX, which leaves 5 usable units
    // in x.
    YIntRect huge = YMakeIntRect(INT64_MAX - 5, 0, 100, 10);
    EXPECT_TRUE(YIntPointInRect(INT64_MAX - 1, 5, huge));
    EXPECT_TRUE(YIntRectsIntersect(huge, YMakeIntRect(INT64_MAX - 2, 0, 1, 1)));
    // Both right edges clamp to INT64_MAX, so the shared width is INT64_MAX - (INT64_MAX - 2) = 2.
    EXPECT_EQ(YIntRectIntersection(huge, YMakeIntRect(INT64_MAX - 2, 0, 50, 1)),
              YMakeIntRect(INT64_MAX - 2, 0, 2, 1));
    YIntRect all = YIntRectUnion(YMakeIntRect(INT64_MIN, 0, 1, 1), huge);
    EXPECT_EQ(all.x, INT64_MIN);
    // The true width, 2^64 - 1, does not fit and saturates too, so x + width no longer reaches the
    // far edge here.
    EXPECT_EQ(all.width, INT64_MAX);
}

TEST(YIntRect, MappingRoundsHalvesAwayFromZero) {
    const YIntRect destination = YMakeIntRect(100, 100, 3, 3);
    const YIntRect source = YMakeIntRect(0, 0, 10, 10);
    // 5 * 3 / 10 is 1.5, which rounds to 2 and is added to the origin 100.
    EXPECT_EQ(YMapIntPointBetweenRects(5, 5, destination, source), YMakeIntPoint(102, 102));
    EXPECT_EQ(YMapIntPointBetweenRects(5, 5, destination, YMakeIntRect(0, 0, 0, 10)),
              YMakeIntPoint(100, 100));
    EXPECT_EQ(YMapIntPointBetweenRects(5, 5, destination, YMakeIntRect(0, 0, 10, 0)),
              YMakeIntPoint(100, 100));

    // Scaling by a half: exact halves go away from zero on both sides of the source origin.
    const YIntRect half = YMakeIntRect(0, 0, 5, 5);
    struct Case {
        int64_t in;
        int64_t out;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {-1, -1}, {-2, -1}, {-3, -2}, {9, 5}, {10, 5}};
    // For -1 the scaled value is -5, and (-5 - 5) / 10 = -1; for -3 it is -15, and (-15 - 5) / 10
    // = -2.
    for (const Case& c : cases) {
        YIntPoint p = YMapIntPointBetweenRects(c.in, c.in, half, source);
        EXPECT_EQ(p.x, c.out) << c.in;
        EXPECT_EQ(p.y, c.out) << c.in;
    }
    // Coordinates large enough to overflow a 64-bit product still map.
    EXPECT_EQ(YMapIntPointBetweenRects(INT64_MAX / 2, 0, YMakeIntRect(0, 0, 1000, 1),
                                       YMakeIntRect(0, 0, INT64_MAX, 1)),
              YMakeIntPoint(500, 0));
}

} // namespace
