/*
 * Checks both storage templates through the count, capacity and contents they show after a run of
 * resizes and edits. Each test builds its own array and applies its steps to it in turn, so an
 * expected value depends on the steps before it. For the list of smart pointers, retain counts and
 * a static count of destroyed objects show when an element is released.
 */
#include "RizuDuvadudova/YTRawArray.h"

#include "RizuDuvadudova/YObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Raw = YTRawArray<int32_t>;

TEST(YTRawArray, GrowablePolicyFollowsPowersOfTwoAndShrinksBelowHalf)
{
    // A resize to 17 at capacity 64 needs 32, which is not below half of 64, so the block stays;
    // the next one to 16 needs 16 and shrinks it. The first row allocates nothing, because a count
    // of 0 already fits a capacity of 0.
    struct Step {
        uint64_t count;
        uint64_t capacity;
    };
    // Each row resizes the same array in turn.
    const std::vector<Step> steps = {{0, 0},   {1, 8},   {8, 8},   {9, 16},  {17, 32}, {9, 32},
                                     {8, 8},   {64, 64}, {17, 64}, {16, 16}, {0, 16},  {32, 32},
                                     {0, 8}};
    Raw a(Raw::kGrowable);
    for (const Step& step : steps) {
        ASSERT_TRUE(a.resize(step.count));
        EXPECT_EQ(a.count, step.count);
        EXPECT_EQ(a.capacity, step.capacity) << "after resize to " << step.count;
    }
    EXPECT_NE(a.data, nullptr); // a growable block is never freed by resize
}

TEST(YTRawArray, AppendingGivesCapacities8_16_32)
{
    Raw a(Raw::kGrowable);
    std::vector<uint64_t> seen;
    for (int32_t i = 0; i < 17; ++i) {
        ASSERT_TRUE(a.append(i));
        // Samples the first allocation, the last count that fits it, and the two counts that force
        // a doubling.
        if (a.count == 1 || a.count == 8 || a.count == 9 || a.count == 17) seen.push_back(a.capacity);
    }
    EXPECT_EQ(seen, (std::vector<uint64_t>{8, 8, 16, 32}));
    for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(a[i], i);
}

TEST(YTRawArray, KeepNeverShrinks)
{
    Raw a(Raw::kGrowable | Raw::kKeep);
    a.resize(32);
    for (uint64_t n : {9, 8, 0, 1}) {
        a.resize(n);
        EXPECT_EQ(a.capacity, 32u);
        EXPECT_EQ(a.count, n);
    }
    // kKeep only stops shrinking; 33 still grows to the next power of two.
    a.resize(33);
    EXPECT_EQ(a.capacity, 64u);
}

TEST(YTRawArray, ExactSizeFollowsTheCountAndFreesAtZero)
{
    Raw a;
    a.resize(3);
    EXPECT_EQ(a.capacity, 3u);
    a.resize(1);
    EXPECT_EQ(a.capacity, 1u);
    a.resize(0);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_EQ(a.data, nullptr);
}

std::vector<int32_t> contents(const Raw& a) { return std::vector<int32_t>(a.begin(), a.end()); }

TEST(YTRawArray, InsertRemoveAndReplaceMoveTheTail)
{
    Raw a; // exact size, so a move past the end shows up under the address sanitizer
    for (int32_t v : {1, 2, 3}) a.append(v);
    a.insertAtIndex(0, 0);
    a.insertAtIndex(4, a.count); // at the count: an append
    EXPECT_EQ(contents(a), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    a.removeAtIndex(a.count - 1); // the last one: nothing moves
    a.removeAtIndex(1);
    EXPECT_EQ(contents(a), (std::vector<int32_t>{0, 2, 3}));

    const int32_t more[] = {7, 8, 9};
    a.replaceRange(1, 1, more, 3); // more inserted than removed
    EXPECT_EQ(contents(a), (std::vector<int32_t>{0, 7, 8, 9, 3}));
    // The source is the single 9. The tail {9, 3} moves from index 3 to index 1 before the
    // exact-size block shrinks, which would otherwise cut it off.
    a.replaceRange(0, 3, more + 2, 1); // fewer
    EXPECT_EQ(contents(a), (std::vector<int32_t>{9, 9, 3}));
    a.replaceRange(1, 0, nullptr, 2); // a null source only opens the gap
    // Slots 1 and 2 are the gap and hold no defined value, so only the others are compared.
    ASSERT_EQ(a.count, 5u);
    EXPECT_EQ(a[0], 9);
    EXPECT_EQ(a[3], 9);
    EXPECT_EQ(a[4], 3);
    a.replaceRange(0, 5, nullptr, 0);
    EXPECT_EQ(a.count, 0u);
}

TEST(YTRawArray, MovingHandsOverTheBlock)
{
    Raw a(Raw::kGrowable);
    a.append(5);
    Raw b(std::move(a));
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0u);
    ASSERT_EQ(b.count, 1u);
    EXPECT_EQ(b[0], 5);
    // The move swaps all four fields, so the growth policy travels with the block.
    EXPECT_EQ(b.flags, Raw::kGrowable);
}

class Counted : public YObject {
public:
    static int destroyed;
    ~Counted() override { ++destroyed; }
};
int Counted::destroyed = 0;

TEST(YTArray, SmartPointerListRetainsAndReleasesEveryElement)
{
    // The counter is static and outlives a single test, so it starts from zero here.
    Counted::destroyed = 0;
    YSmartPtr<Counted> first = YMake<Counted>();
    {
        YTArray<YSmartPtr<YObject>> list;
        list.append(first.get());
        // The temporary pointer dies with this statement, which leaves the list as the only owner;
        // emptying the list must therefore destroy this object and the next, but not the first.
        list.append(YMake<Counted>().get());
        list.append(YMake<Counted>().get());
        EXPECT_EQ(first->retainCount(), 2);
        list.removeValue(first.get());
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_EQ(list.count, 2u);
        list.removeValue(first.get()); // absent: nothing happens
        EXPECT_EQ(list.count, 2u);
        list.setCount(0);
        EXPECT_EQ(list.data, nullptr);
        EXPECT_EQ(Counted::destroyed, 2);
    }
    EXPECT_EQ(first->retainCount(), 1);
}

} // namespace
