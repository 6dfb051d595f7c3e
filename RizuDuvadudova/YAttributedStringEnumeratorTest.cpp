/*
 * Checks the run walk on an eight-unit text with runs (1, 2) and (5, 3): what the steps hand out,
 * what keeps the string alive, and what an edit in mid-walk does. For the lifetime test a helper
 * builds the string, so that its own reference is gone before the first step. The other tests
 * build the string in place and hold it during the walk.
 */
#include "RizuDuvadudova/YAttributedStringEnumerator.h"

#include "RizuDuvadudova/YAttributedString.h"
#include "RizuDuvadudova/YMutableAttributedString.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

YSmartPtr<YAttributedStringEnumerator> enumeratorOfTwoRuns()
{
    auto s = YMake<YMutableAttributedString>(str("abcdefgh").get());
    s->addAttribute(str("a"), YNumber::numberWithInt(1), 1, 2);
    s->addAttribute(str("b"), YNumber::numberWithInt(2), 5, 3);
    return s->runEnumerator(); // the last outside reference to the string goes here
}

TEST(YAttributedStringEnumerator, WalksEveryRunWithItsRange)
{
    auto s = YMake<YMutableAttributedString>(str("abcdefgh").get());
    s->addAttribute(str("a"), YNumber::numberWithInt(1), 1, 2);
    s->addAttribute(str("b"), YNumber::numberWithInt(2), 5, 3);
    auto walk = s->runEnumerator();
    YRange range{};
    YSmartPtr<YDictionary> first = walk->nextObjectWithRange(&range);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->intForKey(str("a")), 1);
    EXPECT_EQ(range, YMakeRange(1, 2));
    // The plain step carries on from the index that the ranged one left at 1, so it gives the
    // second run.
    YSmartPtr<YObject> second = walk->nextObject();
    ASSERT_TRUE(YCastPtr<YDictionary>(second.get()));
    EXPECT_EQ(YCastPtr<YDictionary>(second.get())->intForKey(str("b")), 2);
    // A range that no run of this text can have, so that a write at the end of the walk would
    // show.
    range = YMakeRange(9, 9);
    EXPECT_EQ(walk->nextObjectWithRange(&range), nullptr);
    EXPECT_EQ(range, YMakeRange(9, 9));
    EXPECT_EQ(walk->nextObject(), nullptr);

    EXPECT_TRUE(YCastPtr<YEnumerator>(walk.get()));
    EXPECT_EQ(YMake<YAttributedString>()->runEnumerator()->nextObject(), nullptr);
    // Without a string the step returns before it looks for runs.
    EXPECT_EQ(YMake<YAttributedStringEnumerator>(nullptr)->nextObject(), nullptr);
}

// The enumerator used to keep a bare pointer, so a string released first was read after it had
// been freed (ASan reports that here).
TEST(YAttributedStringEnumerator, KeepsItsStringAliveAfterEveryoneElseLetsGo)
{
    auto walk = enumeratorOfTwoRuns();
    YRange range{};
    ASSERT_TRUE(walk->nextObjectWithRange(&range));
    EXPECT_EQ(range, YMakeRange(1, 2));
    ASSERT_TRUE(walk->nextObjectWithRange(&range));
    EXPECT_EQ(range, YMakeRange(5, 3));
    EXPECT_EQ(walk->nextObject(), nullptr);
}

TEST(YAttributedStringEnumerator, AnEditDuringTheWalkNeverReadsPastTheRuns)
{
    auto s = YMake<YMutableAttributedString>(str("abcdefgh").get());
    s->addAttribute(str("a"), YNumber::numberWithInt(1), 1, 2);
    s->addAttribute(str("b"), YNumber::numberWithInt(2), 5, 3);
    auto walk = s->runEnumerator();
    ASSERT_TRUE(walk->nextObject());
    // Clears the attributes of all eight units when the index is already 1; with no run left, 1 is
    // past the count of 0 and the walk ends instead of reading the old second run.
    s->setAttributes(nullptr, 0, 8);
    EXPECT_EQ(walk->nextObject(), nullptr);
}

} // namespace
