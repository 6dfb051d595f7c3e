/*
 * Checks the free ranges through their public calls: giving runs back in various orders, taking
 * until nothing is left, giving back lists of identifiers, and the starting range. Most sets are
 * built from explicit ranges, so that the expected lists stay short.
 */
#include "ZoduDideruz/GLToolkit/YGLColorIdRanges.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ranges = std::vector<YGLColorIdRanges::Range>;

} // namespace

TEST(YGLColorIdRangesTest, GivenBackRunsStaySortedAndMerged)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> runs;
        Ranges expected;
    };
    const Case cases[] = {
        {"apart, out of order", {{20, 2}, {5, 3}, {40, 1}}, {{5, 3}, {20, 2}, {40, 1}}},
        {"grows a range that ends at its start", {{5, 3}, {8, 2}}, {{5, 5}}},
        {"grows a range that starts at its end", {{8, 2}, {5, 3}}, {{5, 5}}},
        {"fills the gap between two ranges", {{5, 3}, {10, 2}, {8, 2}}, {{5, 7}}},
        {"fills the gap, from the upper side", {{10, 2}, {5, 3}, {8, 2}}, {{5, 7}}},
        {"appended after the last", {{5, 1}, {7, 1}}, {{5, 1}, {7, 1}}},
        {"an empty run changes nothing", {{5, 0}}, {}},
    };
    for (const Case& c : cases) {
        // Starts from no ranges at all; the default constructor's full range would already contain
        // every run of the table.
        YGLColorIdRanges set(Ranges{});
        for (auto [start, length] : c.runs)
            set.giveBack(start, length);
        EXPECT_EQ(set.ranges(), c.expected) << c.what;
    }
}

TEST(YGLColorIdRangesTest, TakingStartsWithTheHighestOfTheLastRangeAndRunsOut)
{
    YGLColorIdRanges set(Ranges{{5, 2}, {10, 3}});
    EXPECT_EQ(set.take(2), (std::vector<uint32_t>{11, 12}));
    // The rest of the last range, then the highest of the one before it.
    EXPECT_EQ(set.take(2), (std::vector<uint32_t>{10, 6}));
    // Asks for more than is left: only 5 remains, so one identifier comes back instead of five.
    EXPECT_EQ(set.take(5), (std::vector<uint32_t>{5}));
    EXPECT_TRUE(set.take(1).empty());
    EXPECT_TRUE(set.ranges().empty());
}

TEST(YGLColorIdRangesTest, IdentifiersAreGivenBackInRunsOfConsecutiveOnes)
{
    // 5, 6, 7 go back as (5, 3) and join the range before; 9 as (9, 1) and joins the one after.
    YGLColorIdRanges set(Ranges{{1, 4}, {10, 5}});
    set.giveBackAll({5, 6, 7, 9});
    EXPECT_EQ(set.ranges(), (Ranges{{1, 7}, {9, 6}}));
    // Out of order: each identifier is a run of its own.
    YGLColorIdRanges apart(Ranges{});
    // 6 does not follow 7, so (7, 1) goes back first and (6, 1) then joins it from below, giving
    // (6, 2); 20 touches nothing and is appended.
    apart.giveBackAll({7, 6, 20});
    EXPECT_EQ(apart.ranges(), (Ranges{{6, 2}, {20, 1}}));
    apart.giveBackAll({});
    EXPECT_EQ(apart.ranges(), (Ranges{{6, 2}, {20, 1}}));
}

TEST(YGLColorIdRangesTest, ANewSetHoldsEveryIdentifierButZeroAndWhite)
{
    YGLColorIdRanges set;
    EXPECT_EQ(set.ranges(), (Ranges{{1, 16777214}}));
    // The highest identifier is 1 + 16777214 - 1 = 16777214, which is 0xFFFFFE.
    EXPECT_EQ(set.take(1), (std::vector<uint32_t>{0xFFFFFE}));
}
