/*
 * Checks the read-only index set: its makers, queries, text form and listing into a buffer. Sets
 * with several ranges are built through the mutable class and copied back into a plain set, so the
 * queries run on the base class. The expected values sit on the edges of ranges, in the gaps
 * between them and at the top of the 64-bit scale, where an error of one would show. Stored ranges
 * are compared directly where the form matters and not just the members.
 */
#include "RizuDuvadudova/YIndexSet.h"

#include "RizuDuvadudova/YMutableIndexSet.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Cast once so that it compares with the unsigned query results without mixing types.
const uint64_t kNotFound = static_cast<uint64_t>(YNotFound);

YSmartPtr<YIndexSet> setOf(std::initializer_list<YRange> ranges)
{
    YSmartPtr<YMutableIndexSet> set = YMutableIndexSet::indexSet();
    for (const YRange& range : ranges)
        set->addIndexesInRange(range.location, range.length);
    // The copy makes the result a plain YIndexSet, which the class name and cast checks below
    // depend on.
    return YIndexSet::indexSetWithIndexSet(set);
}

std::vector<YRange> rangesOf(const YIndexSet* set)
{
    return std::vector<YRange>(set->ranges().begin(), set->ranges().end());
}

std::string text(const YSmartPtr<YString>& s)
{
    // A null string becomes ordinary text, so a missing description fails the comparison instead
    // of being dereferenced.
    return s ? s->UTF8String() : "(null)";
}

TEST(YIndexSet, MakersAndClassNames)
{
    YSmartPtr<YIndexSet> empty = YIndexSet::indexSet();
    EXPECT_EQ(rangesOf(empty), (std::vector<YRange>{{0, 0}}));
    EXPECT_EQ(rangesOf(YIndexSet::indexSetWithIndex(7)), (std::vector<YRange>{{7, 1}}));
    EXPECT_EQ(rangesOf(YIndexSet::indexSetWithIndexesInRange(3, 4)), (std::vector<YRange>{{3, 4}}));
    // A length of 0 keeps its location in storage, so this empty set holds {3, 0} and not {0, 0}.
    EXPECT_EQ(rangesOf(YIndexSet::indexSetWithIndexesInRange(3, 0)), (std::vector<YRange>{{3, 0}}));
    EXPECT_EQ(YIndexSet::indexSetWithIndexesInRange(3, 0)->firstIndex(), kNotFound);
    EXPECT_EQ(rangesOf(YIndexSet::indexSetWithIndexSet(nullptr)), (std::vector<YRange>{{0, 0}}));

    YSmartPtr<YIndexSet> two = setOf({{0, 3}, {8, 13}});
    EXPECT_EQ(rangesOf(YIndexSet::indexSetWithIndexSet(two)), rangesOf(two));
    EXPECT_STREQ(two->className(), "YIndexSet");
    EXPECT_TRUE(YCastPtr<YIndexSet>(two));
    // Nothing of the mutable class carries over from the set the ranges were copied from.
    EXPECT_FALSE(YCastPtr<YMutableIndexSet>(two));

    YSmartPtr<YMutableIndexSet> mutableSet = YMutableIndexSet::indexSetWithIndexSet(two);
    EXPECT_STREQ(mutableSet->className(), "YMutableIndexSet");
    EXPECT_EQ(YCastPtr<YIndexSet>(mutableSet), mutableSet.get());
    EXPECT_EQ(rangesOf(mutableSet), rangesOf(two));
    // Equality and copies keep the object base behaviour.
    EXPECT_FALSE(two->isEqual(YIndexSet::indexSetWithIndexSet(two)));
    EXPECT_FALSE(two->copy());
}

TEST(YIndexSet, CountFirstLastAndContainment)
{
    YSmartPtr<YIndexSet> set = setOf({{0, 3}, {8, 13}});
    EXPECT_EQ(set->count(), 16u);
    EXPECT_EQ(set->firstIndex(), 0u);
    // The second range covers 8 up to but not including 21, so 20 is the last member.
    EXPECT_EQ(set->lastIndex(), 20u);
    // The span [2, 9) begins and ends on members, but 3 to 7 are missing between them.
    EXPECT_FALSE(set->containsIndexesInRange(2, 7));
    EXPECT_TRUE(set->containsIndexesInRange(8, 10));
    EXPECT_TRUE(set->containsIndexesInRange(8, 13));
    // One longer than the range itself: index 21 is not a member.
    EXPECT_FALSE(set->containsIndexesInRange(8, 14));
    EXPECT_TRUE(set->containsIndexesInRange(30, 0)); // an empty span holds nothing to miss
    EXPECT_TRUE(set->containsIndex(2));
    EXPECT_FALSE(set->containsIndex(3));
    EXPECT_TRUE(set->containsIndexes(setOf({{1, 2}, {10, 5}})));
    // The range {19, 5} runs to 23 and so passes the last member, 20.
    EXPECT_FALSE(set->containsIndexes(setOf({{1, 2}, {19, 5}})));
    EXPECT_TRUE(set->containsIndexes(YIndexSet::indexSet()));

    EXPECT_TRUE(set->intersectsIndexesInRange(2, 7));
    // [3, 8) is exactly the gap; the next check is one longer and reaches member 8.
    EXPECT_FALSE(set->intersectsIndexesInRange(3, 5));
    EXPECT_TRUE(set->intersectsIndexesInRange(3, 6));
    EXPECT_FALSE(set->intersectsIndexesInRange(21, 100));
    EXPECT_FALSE(set->intersectsIndexesInRange(0, 0));
}

TEST(YIndexSet, NeighbourQueries)
{
    YSmartPtr<YIndexSet> set = setOf({{0, 3}, {8, 1}});
    // The members are 0, 1, 2 and 8. The rows take both ends of each range, both ends of the gap
    // (3 and 7), the first index past the last member and the largest possible value.
    struct Case {
        uint64_t x, greater, greaterOrEqual, less, lessOrEqual;
    } cases[] = {
        {0, 1, 0, kNotFound, 0},
        {1, 2, 1, 0, 1},
        {2, 8, 2, 1, 2},
        {3, 8, 8, 2, 2},
        {7, 8, 8, 2, 2},
        {8, kNotFound, 8, 2, 8},
        {9, kNotFound, kNotFound, 8, 8},
        {UINT64_MAX, kNotFound, kNotFound, 8, 8},
    };
    for (const Case& c : cases) {
        // Adds the queried index to a failure message, since all rows share the same four checks.
        SCOPED_TRACE(c.x);
        EXPECT_EQ(set->indexGreaterThanIndex(c.x), c.greater);
        EXPECT_EQ(set->indexGreaterThanOrEqualToIndex(c.x), c.greaterOrEqual);
        EXPECT_EQ(set->indexLessThanIndex(c.x), c.less);
        EXPECT_EQ(set->indexLessThanOrEqualToIndex(c.x), c.lessOrEqual);
    }
    YSmartPtr<YIndexSet> five = setOf({{5, 1}});
    // The only member is not less than itself, and the next check starts below it, so neither
    // finds a range to answer from.
    EXPECT_EQ(five->indexLessThanIndex(5), kNotFound);
    EXPECT_EQ(five->indexLessThanOrEqualToIndex(4), kNotFound);
}

TEST(YIndexSet, NewEmptyAndEmptiedSetsAnswerEmptyButDiffer)
{
    YSmartPtr<YIndexSet> fresh = YIndexSet::indexSet();
    YSmartPtr<YMutableIndexSet> emptied = YMutableIndexSet::indexSetWithIndexesInRange(5, 3);
    emptied->addIndexesInRange(20, 5);
    // The removed span covers both ranges, 5 to 7 and 20 to 24, and leaves no range behind.
    emptied->removeIndexesInRange(0, 100);
    EXPECT_TRUE(emptied->ranges().isEmpty());
    // The casts give the list one element type; the two smart pointers are of different types.
    for (const YIndexSet* set :
         {static_cast<const YIndexSet*>(fresh), static_cast<const YIndexSet*>(emptied)}) {
        EXPECT_EQ(set->count(), 0u);
        EXPECT_EQ(set->firstIndex(), kNotFound);
        EXPECT_EQ(set->lastIndex(), kNotFound);
        EXPECT_EQ(set->indexGreaterThanOrEqualToIndex(0), kNotFound);
        EXPECT_EQ(set->indexLessThanOrEqualToIndex(UINT64_MAX), kNotFound);
        EXPECT_FALSE(set->containsIndex(0));
        EXPECT_FALSE(set->intersectsIndexesInRange(0, UINT64_MAX));
    }
    EXPECT_FALSE(fresh->isEqualToIndexSet(emptied));
    EXPECT_TRUE(fresh->isEqualToIndexSet(YIndexSet::indexSet()));
    EXPECT_FALSE(fresh->isEqualToIndexSet(nullptr));
    // The order of adding does not matter, because the ranges are stored sorted.
    EXPECT_TRUE(setOf({{1, 2}, {5, 1}})->isEqualToIndexSet(setOf({{5, 1}, {1, 2}})));
    EXPECT_FALSE(setOf({{1, 2}, {5, 1}})->isEqualToIndexSet(setOf({{1, 2}, {5, 2}})));
}

TEST(YIndexSet, Description)
{
    EXPECT_EQ(text(setOf({{5, 2}})->description()), "[number of indexes: 2 (in 1 ranges), indexes: ([5, 6])");
    EXPECT_EQ(text(YIndexSet::indexSet()->description()),
              "[number of indexes: 0 (in 1 ranges), indexes: ([])");
    EXPECT_EQ(text(setOf({{1, 1}, {3, 2}})->description()),
              "[number of indexes: 3 (in 2 ranges), indexes: ([1, 3, 4])");
    // A range of nearly 2^64 indexes lists a bounded number of them.
    std::string huge = text(YIndexSet::indexSetWithIndexesInRange(0, UINT64_MAX)->description());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix without comparing the whole text.
    EXPECT_EQ(huge.rfind("[number of indexes: 18446744073709551615 (in 1 ranges), indexes: ([0, 1, 2, ", 0),
              0u);
    // Index 9999 is the 10000th one listed, and the dots follow directly after it.
    EXPECT_NE(huge.find(", 9999, ...])"), std::string::npos);
}

TEST(YIndexSet, GetIndexesWithoutAndWithARange)
{
    YSmartPtr<YIndexSet> set = setOf({{2, 3}, {10, 2}});
    uint64_t buffer[8] = {};
    ASSERT_EQ(set->getIndexes(buffer, 8, nullptr), 5u);
    EXPECT_EQ(std::vector<uint64_t>(buffer, buffer + 5), (std::vector<uint64_t>{2, 3, 4, 10, 11}));
    // A capacity of 2 stops the listing inside the first range, before its third member.
    ASSERT_EQ(set->getIndexes(buffer, 2, nullptr), 2u);
    EXPECT_EQ(std::vector<uint64_t>(buffer, buffer + 2), (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(set->getIndexes(buffer, 0, nullptr), 0u);
    EXPECT_EQ(set->getIndexes(nullptr, 8, nullptr), 0u);

    // Only indexes inside the range, and the range walks forward keeping its end.
    YRange range{3, 8}; // [3, 11)
    ASSERT_EQ(set->getIndexes(buffer, 2, &range), 2u);
    EXPECT_EQ(std::vector<uint64_t>(buffer, buffer + 2), (std::vector<uint64_t>{3, 4}));
    // The last index written was 4, so the location moves to 5; the end stays at 11, which leaves
    // a length of 6.
    EXPECT_EQ(range, (YRange{5, 6}));
    // Only 10 lies in [5, 11): the members below 5 are behind the location, and 11 is the excluded
    // end.
    ASSERT_EQ(set->getIndexes(buffer, 8, &range), 1u);
    EXPECT_EQ(buffer[0], 10u);
    EXPECT_EQ(range, (YRange{11, 0}));
    // The used-up range is empty, so nothing is written and it stays as it is. A caller looping
    // over a range can stop at this 0.
    EXPECT_EQ(set->getIndexes(buffer, 8, &range), 0u);
    EXPECT_EQ(range, (YRange{11, 0}));

    YRange beyond{UINT64_MAX - 3, 100}; // cut at the largest index
    EXPECT_EQ(set->getIndexes(buffer, 8, &beyond), 0u);
    EXPECT_EQ(YIndexSet::indexSet()->getIndexes(buffer, 8, nullptr), 0u);
}

TEST(YIndexSet, RangesNearTheTopAreCut)
{
    YSmartPtr<YIndexSet> top = YIndexSet::indexSetWithIndexesInRange(UINT64_MAX - 2, 10);
    // The location leaves room for two indexes below 2^64 - 1, so the length drops from 10 to 2.
    EXPECT_EQ(rangesOf(top), (std::vector<YRange>{{UINT64_MAX - 2, 2}}));
    EXPECT_EQ(top->lastIndex(), UINT64_MAX - 1);
    EXPECT_TRUE(top->containsIndex(UINT64_MAX - 1));
    EXPECT_FALSE(top->containsIndex(UINT64_MAX));
    // The span asked for is cut in the same way, down to the two stored indexes, and therefore
    // counts as contained.
    EXPECT_TRUE(top->containsIndexesInRange(UINT64_MAX - 2, UINT64_MAX));
    EXPECT_TRUE(top->intersectsIndexesInRange(UINT64_MAX - 1, 5));
    // The largest index that can be stored has no successor, and the search finds no range ending
    // after it.
    EXPECT_EQ(top->indexGreaterThanIndex(UINT64_MAX - 1), kNotFound);
    // There is no room above this location, so the single index is cut away.
    EXPECT_EQ(YIndexSet::indexSetWithIndex(UINT64_MAX)->count(), 0u);
}

} // namespace
