/*
 * Checks the array cursor and the typed for-each built on it. Elements are compared by pointer and
 * reference counts are read after each loop, so both a wrong element and a leaked reference show
 * up. The last test changes the array between steps and inside the loop body, which works because
 * the count is read again at every step.
 */
#include "RizuDuvadudova/YArrayIterator.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(YArrayIterator, TypedForEachHandsOutNullForAnotherClassAndGoesOn)
{
    YSmartPtr<YString> a = YString::stringWithUTF8String("a");
    YSmartPtr<YString> b = YString::stringWithUTF8String("b");
    YSmartPtr<YNumber> n = YNumber::numberWithInt(7);
    YSmartPtr<YArray> array = YArray::arrayWithObjects({a.get(), n.get(), b.get()});
    std::vector<YString*> seen;
    for (YSmartPtr<YString> s : YForEach<YString>(array)) seen.push_back(s.get());
    EXPECT_EQ(seen, (std::vector<YString*>{a.get(), nullptr, b.get()}));
    EXPECT_EQ(a->retainCount(), 2); // the cursor let go of everything
    EXPECT_EQ(array->retainCount(), 1);

    const int32_t numberCount = n->retainCount(); // small numbers may be shared
    int runs = 0;
    for (YSmartPtr<YNumber> number : YForEach<YNumber>(array)) {
        ++runs;
        if (number) break; // leaving early releases the cursor too
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(n->retainCount(), numberCount);
    EXPECT_EQ(array->retainCount(), 1);
}

TEST(YArrayIterator, EmptyAndNullArraysRunNoBody)
{
    int runs = 0;
    // The range must retain its array: the temporary from YArray::array() is gone before the first
    // step.
    for (YSmartPtr<YString> s : YForEach<YString>(YArray::array())) ++runs;
    for (YSmartPtr<YString> s : YForEach<YString>(nullptr)) ++runs;
    EXPECT_EQ(runs, 0);
    YArrayIterator none(nullptr);
    EXPECT_EQ(none.next(), nullptr);
}

TEST(YArrayIterator, FollowsTheCountOnEveryStep)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    YSmartPtr<YString> a = YString::stringWithUTF8String("a");
    array->addObject(a);
    YArrayIterator cursor(array);
    EXPECT_EQ(cursor.nextString(), a);
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_EQ(cursor.next(), nullptr);
    // Reaching the end leaves index at 1, which is why b, appended at position 1, is found next.
    EXPECT_EQ(cursor.index, 1u);
    YSmartPtr<YString> b = YString::stringWithUTF8String("b");
    array->addObject(b);
    EXPECT_EQ(cursor.nextString(), b);
    EXPECT_EQ(cursor.current.get(), b.get());
    EXPECT_EQ(cursor.nextString(), nullptr);
    EXPECT_EQ(cursor.current, nullptr);

    // Elements added from inside the loop are visited.
    std::vector<std::string> seen;
    // The body runs before the next step, so an element added during the last pass is still
    // reached. The array grows from 2 to 3 to 4 elements, then the count test stops the growth and
    // lets the loop end.
    for (YSmartPtr<YString> s : YForEach<YString>(array)) {
        seen.push_back(s->UTF8String());
        if (array->count() < 4) array->addObject(YString::stringWithUTF8String("c"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "c"}));
}

} // namespace
