#include "RizuDuvadudova/YSet.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSetEnumerator.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }
YSmartPtr<YString> str(const std::string& text) { return str(text.c_str()); }
std::string utf8(const YObject* text) { return text ? YCastPtr<YString>(text)->UTF8String() : "(null)"; }

YSmartPtr<YMutableSet> named(int from, int to)
{
    YSmartPtr<YMutableSet> set = YMutableSet::set();
    for (int i = from; i < to; ++i)
        set->addObject(str("member" + std::to_string(i)));
    return set;
}

TEST(YSet, AnEqualObjectReplacesTheMember)
{
    YSmartPtr<YString> first = str("same");
    YSmartPtr<YString> second = str("same");
    YSmartPtr<YMutableSet> set = YMutableSet::setWithObject(first);
    set->addObject(second);
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(set->member(first).get(), static_cast<YObject*>(second.get())) << "the newest is kept";
    EXPECT_TRUE(set->containsObject(str("same")));
    EXPECT_FALSE(set->containsObject(str("other")));
    EXPECT_FALSE(set->member(nullptr));
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 1);
}

TEST(YSet, GrowsAtTheSeventhMemberAndRemoveAllGoesBackToEightBuckets)
{
    YSmartPtr<YMutableSet> set = named(0, 6);
    EXPECT_EQ(set->table().bucketCount(), 8u);
    set->addObject(str("member6"));
    EXPECT_EQ(set->table().bucketCount(), 16u);
    set->removeObject(str("member2"));
    set->removeObject(str("absent"));
    EXPECT_EQ(set->count(), 6);
    EXPECT_FALSE(set->containsObject(str("member2")));
    set->removeAllObjects();
    EXPECT_EQ(set->count(), 0);
    EXPECT_EQ(set->table().bucketCount(), 8u);
    set->addObject(str("back"));
    EXPECT_TRUE(set->containsObject(str("back")));
}

TEST(YSet, MakersAndBulkAdditionsSkipNull)
{
    EXPECT_EQ(YSet::setWithObjects(nullptr)->count(), 0);
    YSmartPtr<YString> a = str("a"), b = str("b"), c = str("c");
    EXPECT_EQ(YSet::setWithObjects(a.get(), b.get(), nullptr, c.get(), nullptr)->count(), 2);
    EXPECT_EQ(YMutableSet::setWithObjects(a.get(), a.get(), nullptr)->count(), 1);
    EXPECT_EQ(YSet::setWithSet(nullptr)->count(), 0);

    YTArray<YSmartPtr<YObject>> list;
    list.append(a);
    list.append(str("a"));
    list.append(b);
    EXPECT_EQ(YSet::setWithList(list)->count(), 2);

    YSmartPtr<YMutableSet> set = YMutableSet::setWithObject(a);
    set->unionSet(nullptr);
    set->addObjectsFromArray(nullptr);
    EXPECT_EQ(set->count(), 1);
    set->unionSet(YSet::setWithObjects(b.get(), c.get(), nullptr));
    set->addObjectsFromArray(YArray::arrayWithObjects({str("c"), str("d")}));
    set->unionSet(set);
    EXPECT_EQ(set->count(), 4);
    for (const char* text : {"a", "b", "c", "d"})
        EXPECT_TRUE(set->containsObject(str(text))) << text;
}

TEST(YSet, EqualityAndHashIgnoreInsertionHistory)
{
    YSmartPtr<YMutableSet> a = named(0, 60);
    for (int i = 20; i < 60; ++i)
        a->removeObject(str("member" + std::to_string(i)));
    YSmartPtr<YMutableSet> b = YMutableSet::set();
    for (int i = 19; i >= 0; --i)
        b->addObject(str("member" + std::to_string(i)));
    ASSERT_NE(a->table().bucketCount(), b->table().bucketCount());
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(b->isEqual(a));
    EXPECT_EQ(a->hash(), b->hash());

    // A member late in table order still counts.
    YSmartPtr<YMutableArray> members = b->allObjects();
    b->removeObject(members->objectAtIndex(members->count() - 1));
    b->addObject(str("replacement"));
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_NE(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(YArray::array()));
}

TEST(YSet, NaNMembersAreNeverFound)
{
    YSmartPtr<YMutableSet> set = YMutableSet::set();
    for (int i = 0; i < 3; ++i)
        set->addObject(YNumber::numberWithDouble(std::nan("")));
    set->addObject(YNumber::numberWithFloat(std::nanf("")));
    EXPECT_EQ(set->count(), 4);
    YSmartPtr<YNumber> nan = YNumber::numberWithDouble(std::nan(""));
    EXPECT_FALSE(set->containsObject(nan));
    set->removeObject(nan);
    EXPECT_EQ(set->count(), 4);
    // Equal numbers of different kinds meet.
    set->addObject(YNumber::numberWithFloat(0.5f));
    EXPECT_TRUE(set->containsObject(YNumber::numberWithDouble(0.5)));
}

TEST(YSet, DescriptionCopiesAndEnumerationFollowTableOrder)
{
    EXPECT_EQ(utf8(YSet::setWithObjects(nullptr)->description()), "{YSet: }");
    YSmartPtr<YSet> set = YSet::setWithObjects(str("a").get(), str("b").get(), nullptr);
    YSmartPtr<YMutableArray> order = set->allObjects();
    ASSERT_EQ(order->count(), 2u);
    EXPECT_EQ(utf8(set->description()),
              "{YSet: " + utf8(order->objectAtIndex(0)) + " " + utf8(order->objectAtIndex(1)) + " }");
    EXPECT_EQ(utf8(YMutableSet::setWithSet(set)->description()).rfind("{YMutableSet: ", 0), 0u);

    YSmartPtr<YMutableSet> mutableSet = named(0, 12);
    YSmartPtr<YObject> copied = mutableSet->copy();
    EXPECT_STREQ(copied->className(), "YSet");
    EXPECT_FALSE(YCastPtr<YMutableSet>(copied));
    mutableSet->removeObject(str("member0"));
    EXPECT_EQ(YCastPtr<YSet>(copied)->count(), 12);
    EXPECT_STREQ(set->mutableCopy()->className(), "YMutableSet");

    YSmartPtr<YMutableArray> members = mutableSet->allObjects();
    YSmartPtr<YSetEnumerator> walk = mutableSet->objectEnumerator();
    EXPECT_TRUE(YCastPtr<YEnumerator>(walk));
    mutableSet = nullptr; // the enumerator keeps the set alive
    for (uint64_t i = 0; i < members->count(); ++i)
        EXPECT_EQ(walk->nextObject().get(), members->objectAtIndex(i));
    EXPECT_FALSE(walk->nextObject());
    EXPECT_FALSE(walk->nextObject());
}

} // namespace
