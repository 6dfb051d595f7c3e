/*
 * Checks the range arithmetic on overlapping, touching, nested, separate and empty ranges, and the
 * half-open membership rule.
 */
#include "RizuDuvadudova/YRange.h"

#include <gtest/gtest.h>

namespace {

TEST(YRange, IntersectionAndUnion) {
    // Expected values follow from the ends: {2, 3} ends at 5 and {4, 10} at 14, so they share {4,
    // 1} and span {2, 12}. The last row ends exactly at UINT64_MAX, the largest end that does not
    // wrap.
    struct Case {
        YRange a;
        YRange b;
        YRange intersection;
        YRange unionRange;
    } cases[] = {
        {{2, 3}, {4, 10}, {4, 1}, {2, 12}},
        {{2, 3}, {5, 1}, {0, 0}, {2, 4}}, // touching: no overlap
        {{4, 10}, {2, 3}, {4, 1}, {2, 12}},
        {{0, 10}, {3, 2}, {3, 2}, {0, 10}},
        {{0, 2}, {7, 1}, {0, 0}, {0, 8}},
        {{5, 0}, {0, 10}, {0, 0}, {0, 10}},
        {{UINT64_MAX - 4, 4}, {UINT64_MAX - 2, 1}, {UINT64_MAX - 2, 1}, {UINT64_MAX - 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.location << "," << c.a.length << " / " << c.b.location << "," << c.b.length);
        EXPECT_EQ(YIntersectionRange(c.a, c.b), c.intersection);
        EXPECT_EQ(YUnionRange(c.a, c.b), c.unionRange);
    }
}

TEST(YRange, LocationInRangeIsHalfOpen) {
    EXPECT_FALSE(YLocationInRange(5, YMakeRange(2, 3)));
    EXPECT_TRUE(YLocationInRange(4, YMakeRange(2, 3)));
    EXPECT_TRUE(YLocationInRange(2, YMakeRange(2, 3)));
    EXPECT_FALSE(YLocationInRange(1, YMakeRange(2, 3)));
    // An empty range contains nothing, not even its own location.
    EXPECT_FALSE(YLocationInRange(2, YMakeRange(2, 0)));
    EXPECT_STREQ(YRangeTypeEncoding(), "{YRange=LL}");
}

} // namespace
