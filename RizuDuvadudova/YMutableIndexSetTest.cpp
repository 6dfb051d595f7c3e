/*
 * Checks the index set by comparing its exact range list, not just its members, so an unmerged or
 * leftover empty range fails too. Tables of before, edit and after cover adding, removing and
 * shifting, including spans that reach the largest index. A randomised test then applies the same
 * edits to the set and to a std::set and compares them after each step.
 */
#include "RizuDuvadudova/YMutableIndexSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <vector>

namespace {

// The ranges go through addIndexesInRange, so touching or overlapping ones arrive merged, and an
// empty list leaves the {0, 0} of a new set.
YSmartPtr<YMutableIndexSet> setOf(std::initializer_list<YRange> ranges)
{
    YSmartPtr<YMutableIndexSet> set = YMutableIndexSet::indexSet();
    for (const YRange& range : ranges)
        set->addIndexesInRange(range.location, range.length);
    return set;
}

std::vector<YRange> rangesOf(const YIndexSet* set)
{
    return std::vector<YRange>(set->ranges().begin(), set->ranges().end());
}

using Ranges = std::vector<YRange>;

TEST(YMutableIndexSet, AddingMergesTouchingAndOverlappingRanges)
{
    YSmartPtr<YMutableIndexSet> set = YMutableIndexSet::indexSet();
    set->addIndex(5);
    set->addIndex(6);
    set->addIndex(7);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 3}}));
    set->addIndex(9);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 3}, {9, 1}}));
    // Index 8 touches both neighbours: it extends {5, 3} to {5, 4}, which then reaches {9, 1} and
    // absorbs it.
    set->addIndex(8);
    EXPECT_EQ(rangesOf(set), (Ranges{{5, 5}}));

    // Each case starts from a new set. Adding {3, 30} widens the first range to {0, 33} and
    // swallows two later ranges that end inside it. {UINT64_MAX - 1, 9} is cut to length 1, as
    // UINT64_MAX - 1 is the largest index.
    struct Case {
        Ranges before;
        YRange added;
        Ranges after;
    } cases[] = {
        {{{0, 5}, {8, 5}}, {10, 10}, {{0, 5}, {8, 12}}},
        {{{0, 5}, {8, 5}}, {5, 3}, {{0, 13}}},
        {{{0, 5}, {8, 5}, {20, 1}}, {3, 30}, {{0, 33}}},
        {{{10, 5}}, {2, 3}, {{2, 3}, {10, 5}}},
        {{{10, 5}}, {2, 8}, {{2, 13}}},
        {{{10, 5}}, {11, 2}, {{10, 5}}},
        {{{10, 5}}, {30, 0}, {{10, 5}}},
        {{{10, 5}}, {UINT64_MAX - 1, 9}, {{10, 5}, {UINT64_MAX - 1, 1}}},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableIndexSet> s = YMutableIndexSet::indexSet();
        for (const YRange& r : c.before)
            s->addIndexesInRange(r.location, r.length);
        s->addIndexesInRange(c.added.location, c.added.length);
        EXPECT_EQ(rangesOf(s), c.after) << c.added.location << "+" << c.added.length;
    }

    // The {0, 0} of a new set (or an empty range maker's) goes with the first real index.
    YSmartPtr<YMutableIndexSet> fromEmptyRange = YMutableIndexSet::indexSetWithIndexesInRange(50, 0);
    fromEmptyRange->addIndex(5);
    EXPECT_EQ(rangesOf(fromEmptyRange), (Ranges{{5, 1}}));
    EXPECT_EQ(fromEmptyRange->lastIndex(), 5u);
    YSmartPtr<YMutableIndexSet> fresh = YMutableIndexSet::indexSet();
    // An empty span returns before the placeholder range is dropped, so {0, 0} is still there.
    fresh->addIndexesInRange(3, 0);
    EXPECT_EQ(rangesOf(fresh), (Ranges{{0, 0}}));
}

TEST(YMutableIndexSet, RemovingTrimsAndSplitsRanges)
{
    // The cases cover a split, whole ranges vanishing, trimming on either side and a span that
    // only touches its neighbours. In the last one the end of {4, UINT64_MAX} would wrap if it
    // were not cut, and the high range would survive.
    struct Case {
        Ranges before;
        YRange removed;
        Ranges after;
    } cases[] = {
        {{{5, 3}}, {6, 1}, {{5, 1}, {7, 1}}},
        {{{5, 3}, {20, 5}}, {0, 100}, {}},
        {{{0, 5}, {10, 5}}, {3, 12}, {{0, 3}}},
        {{{0, 5}, {10, 5}}, {3, 9}, {{0, 3}, {12, 3}}},
        {{{0, 5}, {10, 5}}, {5, 5}, {{0, 5}, {10, 5}}},
        {{{0, 5}, {10, 5}}, {2, 0}, {{0, 5}, {10, 5}}},
        {{{0, 5}, {UINT64_MAX - 3, 2}}, {4, UINT64_MAX}, {{0, 4}}},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableIndexSet> s = YMutableIndexSet::indexSet();
        for (const YRange& r : c.before)
            s->addIndexesInRange(r.location, r.length);
        s->removeIndexesInRange(c.removed.location, c.removed.length);
        EXPECT_EQ(rangesOf(s), c.after) << c.removed.location << "+" << c.removed.length;
    }

    YSmartPtr<YMutableIndexSet> set = setOf({{0, 10}, {20, 10}});
    // Both removed spans lie inside ranges: {0, 10} splits into {0, 2} and {4, 6}, {20, 10} into
    // {20, 5} and {26, 4}.
    set->removeIndexes(setOf({{2, 2}, {25, 1}}));
    EXPECT_EQ(rangesOf(set), (Ranges{{0, 2}, {4, 6}, {20, 5}, {26, 4}}));
    set->removeIndex(0);
    EXPECT_EQ(set->firstIndex(), 1u);
    set->addIndexes(setOf({{0, 40}}));
    EXPECT_EQ(rangesOf(set), (Ranges{{0, 40}}));
    set->removeIndexes(set);
    // A cleared set has no ranges at all, unlike a new one, which holds {0, 0}.
    EXPECT_TRUE(set->ranges().isEmpty());
    set->addIndexes(setOf({{3, 1}}));
    set->removeAllIndexes();
    EXPECT_TRUE(set->ranges().isEmpty());
    EXPECT_EQ(set->firstIndex(), static_cast<uint64_t>(YNotFound));
}

TEST(YMutableIndexSet, Shifting)
{
    // Shifting {0, 3}, {8, 2}, {20, 1} at 9 by -8 removes [1, 9), leaving {0, 1}, {9, 1}, {20, 1};
    // the upper two move to 1 and 12, and the first pair merges into {0, 2}. With {2, 3}, {12, 2}
    // at 3 by -10 the removed span is [0, 10), because indexes 3 to 9 would fall below 0.
    // INT64_MIN checks that the distance is formed without overflow.
    struct Case {
        Ranges before;
        uint64_t at;
        int64_t delta;
        Ranges after;
    } cases[] = {
        {{{5, 5}}, 7, 10, {{5, 2}, {17, 3}}},
        {{{5, 5}}, 3, 10, {{15, 5}}},
        {{{5, 5}}, 10, 10, {{5, 5}}},
        {{{5, 5}}, 7, 0, {{5, 5}}},
        // Down: [x + d, x) goes, the rest closes up and touching ranges merge.
        {{{5, 5}}, 7, -1, {{5, 4}}},
        {{{0, 3}, {8, 2}}, 8, -5, {{0, 5}}},
        {{{0, 3}, {8, 2}}, 8, -4, {{0, 3}, {4, 2}}},
        {{{0, 3}, {8, 2}, {20, 1}}, 9, -8, {{0, 2}, {12, 1}}},
        {{{2, 3}, {8, 2}}, 3, -10, {}},
        {{{2, 3}, {12, 2}}, 3, -10, {{2, 2}}},
        {{{5, 5}}, 0, INT64_MIN, {}},
        // Up past the largest index: what does not fit is dropped.
        {{{5, 5}, {100, 1}},
         7,
         INT64_MAX,
         {{5, 2}, {uint64_t(INT64_MAX) + 7, 3}, {uint64_t(INT64_MAX) + 100, 1}}},
        {{{5, 5}, {UINT64_MAX - 10, 3}}, 6, 20, {{5, 1}, {26, 4}}},
        {{{5, 5}, {UINT64_MAX - 5, 2}}, 6, 4, {{5, 1}, {10, 4}, {UINT64_MAX - 1, 1}}},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableIndexSet> s = YMutableIndexSet::indexSet();
        for (const YRange& r : c.before)
            s->addIndexesInRange(r.location, r.length);
        s->shiftIndexesStartingAtIndex(c.at, c.delta);
        EXPECT_EQ(rangesOf(s), c.after) << "at " << c.at << " by " << c.delta;
    }
    YSmartPtr<YMutableIndexSet> fresh = YMutableIndexSet::indexSet();
    // An empty set returns early from both directions, so its {0, 0} is neither moved nor removed.
    fresh->shiftIndexesStartingAtIndex(0, -3);
    fresh->shiftIndexesStartingAtIndex(0, 3);
    EXPECT_EQ(rangesOf(fresh), (Ranges{{0, 0}}));
}

// Random edits against a std::set of the same indexes: the members agree and the ranges stay
// sorted, disjoint, merged and free of empty ranges.
TEST(YMutableIndexSet, RandomEditsMatchASetOfIndexes)
{
    // The constant seed makes each run repeat the same edits, so a reported round can be
    // reproduced.
    std::mt19937_64 random(20240611);
    for (int round = 0; round < 60; ++round) {
        YSmartPtr<YMutableIndexSet> set = YMutableIndexSet::indexSet();
        std::set<uint64_t> model;
        for (int step = 0; step < 40; ++step) {
            // Small numbers make overlaps, touching ranges and shifts below 0 frequent; a length
            // of 0 is included as an edit that must change nothing.
            uint64_t location = random() % 64;
            uint64_t length = random() % 9;
            int op = static_cast<int>(random() % 4);
            // Two of the four values add, so sets tend to fill up rather than stay empty.
            if (op == 0 || op == 1) {
                set->addIndexesInRange(location, length);
                for (uint64_t i = location; i < location + length; ++i)
                    model.insert(i);
            } else if (op == 2) {
                set->removeIndexesInRange(location, length);
                for (uint64_t i = location; i < location + length; ++i)
                    model.erase(i);
            } else {
                // The delta runs from -8 to 8, with 0 as a shift that does nothing.
                int64_t delta = static_cast<int64_t>(random() % 17) - 8;
                set->shiftIndexesStartingAtIndex(location, delta);
                std::set<uint64_t> moved;
                for (uint64_t i : model) {
                    if (i < location) {
                        // An index below the shift point survives unless it lies in the removed
                        // gap [location + delta, location). The arithmetic is signed because
                        // location + delta can be negative.
                        if (delta >= 0 || static_cast<int64_t>(i) < static_cast<int64_t>(location) + delta)
                            moved.insert(i);
                    } else if (static_cast<int64_t>(i) + delta >= 0) {
                        moved.insert(static_cast<uint64_t>(static_cast<int64_t>(i) + delta));
                    }
                }
                model.swap(moved);
            }
            std::vector<uint64_t> members;
            uint64_t previousEnd = 0;
            for (size_t k = 0; k < set->ranges().count; ++k) {
                const YRange& r = set->ranges()[k];
                if (r.length == 0) {
                    ASSERT_EQ(set->ranges().count, 1u) << "an empty range beside others";
                    continue;
                }
                if (k) {
                    // The comparison is strict: a start equal to the previous end would mean two
                    // touching ranges were left unmerged.
                    ASSERT_GT(r.location, previousEnd) << "ranges not sorted or not merged";
                }
                previousEnd = YMaxRange(r);
                for (uint64_t i = r.location; i < YMaxRange(r); ++i)
                    members.push_back(i);
            }
            ASSERT_EQ(members, std::vector<uint64_t>(model.begin(), model.end())) << "round " << round;
            ASSERT_EQ(set->count(), model.size());
            uint64_t probe = random() % 80;
            // upper_bound finds the first member strictly above the probe, matching
            // indexGreaterThanIndex even when the probe itself is a member.
            auto above = model.upper_bound(probe);
            EXPECT_EQ(set->indexGreaterThanIndex(probe),
                      above == model.end() ? static_cast<uint64_t>(YNotFound) : *above);
            EXPECT_EQ(set->containsIndex(probe), model.count(probe) == 1);
        }
    }
}

} // namespace
