#include "RizuDuvadudova/YDictionary.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }
YSmartPtr<YNumber> num(int32_t value) { return YNumber::numberWithInt(value); }

std::string utf8(const YString* text) { return text ? text->UTF8String() : "(null)"; }

std::vector<std::string> texts(const YArray* array)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < array->count(); ++i)
        out.push_back(utf8(array->stringAtIndex(i)));
    return out;
}

YSmartPtr<YMutableDictionary> numbered(int from, int to)
{
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    for (int i = from; i < to; ++i)
        d->setObjectForKey(num(i), str(("key" + std::to_string(i)).c_str()));
    return d;
}

TEST(YDictionary, GrowsAtTheSeventhEntryAndShrinksOnlyThroughRemoveAll)
{
    YSmartPtr<YMutableDictionary> d = numbered(0, 6);
    EXPECT_EQ(d->table().bucketCount(), 8u);
    d->setObjectForKey(num(6), str("key6"));
    EXPECT_EQ(d->table().bucketCount(), 16u);

    YSmartPtr<YMutableDictionary> big = numbered(0, 100);
    for (int i = 0; i < 99; ++i)
        big->removeObjectForKey(str(("key" + std::to_string(i)).c_str()));
    EXPECT_EQ(big->count(), 1);
    EXPECT_EQ(big->table().bucketCount(), 256u) << "removal never shrinks";
    big->removeAllObjects();
    EXPECT_EQ(big->count(), 0);
    EXPECT_EQ(big->table().bucketCount(), 8u);
    big->setObjectForKey(num(1), str("again"));
    EXPECT_EQ(big->intForKey(str("again")), 1);
}

TEST(YDictionary, AnEqualKeyReplacesTheValueAndKeepsTheFirstKeyObject)
{
    YSmartPtr<YString> first = str("name");
    YSmartPtr<YString> second = str("name");
    ASSERT_NE(first.get(), second.get());
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionaryWithObjectForKey(str("old"), first);
    d->setObjectForKey(str("new"), second);
    EXPECT_EQ(d->count(), 1);
    EXPECT_EQ(utf8(d->stringForKey(first)), "new");
    EXPECT_EQ(d->allKeys()->objectAtIndex(0), static_cast<YObject*>(first.get()));

    YSmartPtr<YDictionary> other = YDictionary::dictionaryWithObjectsAndKeys(
        str("other"), second.get(), str("x").get(), str("y").get(), nullptr);
    d->addEntriesFromDictionary(other);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(utf8(d->stringForKey(first)), "other");
    EXPECT_EQ(d->allKeys()->indexOfObject(first), d->allKeys()->indexOfObject(second));
}

TEST(YDictionary, RemovalAndOptionalSetsOfMissingKeysChangeNothing)
{
    YSmartPtr<YMutableDictionary> empty = YMutableDictionary::dictionary();
    empty->removeObjectForKey(str("none"));
    empty->setOptionalObjectForKey(nullptr, str("none"));
    EXPECT_EQ(empty->count(), 0);

    YSmartPtr<YMutableDictionary> d = numbered(0, 3);
    d->removeObjectForKey(str("missing"));
    d->setOptionalObjectForKey(nullptr, str("missing"));
    EXPECT_EQ(d->count(), 3);
    d->setOptionalObjectForKey(nullptr, str("key1"));
    EXPECT_EQ(d->count(), 2);
    EXPECT_FALSE(d->objectForKey(str("key1")));
    d->setOptionalObjectForKey(num(9), str("key1"));
    EXPECT_EQ(d->intForKey(str("key1")), 9);

    // Null keys and null objects are refused, not stored.
    d->setObjectForKey(nullptr, str("key2"));
    d->setObjectForKey(num(1), nullptr);
    d->removeObjectForKey(nullptr);
    EXPECT_EQ(d->count(), 3);
    EXPECT_EQ(d->intForKey(str("key2")), 2);
    EXPECT_FALSE(d->objectForKey(nullptr));
}

TEST(YDictionary, TypedReadsGiveNullFalseOrZeroForAnotherClass)
{
    const uint8_t bytes[] = {1, 2, 3};
    YSmartPtr<YMutableDictionary> inner = YMutableDictionary::dictionary();
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    d->setObjectForKey(str("text"), str("s"));
    d->setObjectForKey(YNumber::numberWithLongLong(1LL << 40), str("n"));
    d->setObjectForKey(YData::dataWithBytes(bytes, 3), str("d"));
    d->setObjectForKey(YArray::array(), str("a"));
    d->setObjectForKey(inner, str("m"));
    d->setObjectForKey(YDictionary::dictionary(), str("i"));
    d->setBoolForKey(true, str("b"));

    EXPECT_EQ(d->intForKey(str("s")), 0);
    EXPECT_EQ(d->longLongForKey(str("s")), 0);
    EXPECT_FALSE(d->boolForKey(str("s")));
    EXPECT_FALSE(d->stringForKey(str("n")));
    EXPECT_FALSE(d->numberForKey(str("s")));
    EXPECT_FALSE(d->numberForKey(str("absent")));
    EXPECT_FALSE(d->dataForKey(str("s")));
    EXPECT_FALSE(d->arrayForKey(str("d")));
    EXPECT_FALSE(d->dictionaryForKey(str("a")));
    EXPECT_FALSE(d->mutableDictionaryForKey(str("i")));
    EXPECT_EQ(d->intForKey(str("absent")), 0);

    EXPECT_EQ(utf8(d->stringForKey(str("s"))), "text");
    EXPECT_EQ(d->longLongForKey(str("n")), 1LL << 40);
    EXPECT_EQ(d->longForKey(str("n")), 1LL << 40);
    EXPECT_EQ(d->intForKey(str("b")), 1);
    EXPECT_TRUE(d->boolForKey(str("b")));
    EXPECT_EQ(d->numberForKey(str("b")).get(), YNumber::numberTrue().get()) << "the shared true";
    ASSERT_TRUE(d->dataForKey(str("d")));
    EXPECT_EQ(d->dataForKey(str("d"))->length(), 3u);
    EXPECT_TRUE(d->arrayForKey(str("a")));
    EXPECT_EQ(d->mutableDictionaryForKey(str("m")).get(), inner.get());
    EXPECT_EQ(d->dictionaryForKey(str("m")).get(), static_cast<YDictionary*>(inner.get()));
    EXPECT_TRUE(d->dictionaryForKey(str("i")));
}

TEST(YDictionary, MakersStopAtTheFirstNullAndPairKeysWithObjects)
{
    YSmartPtr<YString> a = str("a"), b = str("b"), k = str("k");
    YSmartPtr<YDictionary> one =
        YDictionary::dictionaryWithObjectsAndKeys(a.get(), k.get(), b.get(), nullptr);
    EXPECT_EQ(one->count(), 1);
    EXPECT_EQ(one->objectForKey(k).get(), static_cast<YObject*>(a.get()));
    EXPECT_EQ(YDictionary::dictionaryWithObjectsAndKeys(nullptr)->count(), 0);
    EXPECT_EQ(YMutableDictionary::dictionaryWithObjectsAndKeys(a.get(), nullptr)->count(), 0);

    YSmartPtr<YArray> keys = YArray::arrayWithObjects({str("x"), str("y")});
    YSmartPtr<YArray> objects = YArray::arrayWithObjects({num(1), num(2), num(3)});
    YSmartPtr<YDictionary> paired = YDictionary::dictionaryWithObjectsForKeys(objects, keys);
    EXPECT_EQ(paired->count(), 2);
    EXPECT_EQ(paired->intForKey(str("y")), 2);

    YTArray<YSmartPtr<YObject>> keyList, objectList;
    keyList.append(str("p"));
    objectList.append(num(5));
    YSmartPtr<YDictionary> listed = YDictionary::dictionaryWithKeysAndObjects(keyList, objectList);
    EXPECT_EQ(listed->intForKey(str("p")), 5);
    EXPECT_EQ(YDictionary::dictionaryWithDictionary(nullptr)->count(), 0);
}

TEST(YDictionary, CopiesAreShallowSnapshotsOfTheRightClass)
{
    YSmartPtr<YMutableDictionary> d = numbered(0, 10);
    YSmartPtr<YObject> copied = d->copy();
    EXPECT_STREQ(copied->className(), "YDictionary");
    EXPECT_FALSE(YCastPtr<YMutableDictionary>(copied));
    d->removeObjectForKey(str("key3"));
    d->setObjectForKey(num(99), str("key4"));
    YSmartPtr<YDictionary> snapshot = YDictionary::copyOf(copied);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->count(), 10);
    EXPECT_EQ(snapshot->intForKey(str("key4")), 4);
    EXPECT_EQ(snapshot->objectForKey(str("key7")).get(), d->objectForKey(str("key7")).get()) << "shallow";

    YSmartPtr<YObject> mutableCopied = YDictionary::dictionary()->mutableCopy();
    EXPECT_STREQ(mutableCopied->className(), "YMutableDictionary");
    EXPECT_TRUE(YCastPtr<YDictionary>(mutableCopied));
    EXPECT_FALSE(YDictionary::copyOf(str("not a dictionary")));
}

TEST(YDictionary, EqualityAndHashIgnoreInsertionHistory)
{
    // Built through 64 buckets and removals on one side, directly and backwards on the other: the
    // table orders differ, the contents do not.
    YSmartPtr<YMutableDictionary> a = numbered(0, 40);
    for (int i = 10; i < 40; ++i)
        a->removeObjectForKey(str(("key" + std::to_string(i)).c_str()));
    YSmartPtr<YMutableDictionary> b = YMutableDictionary::dictionary();
    for (int i = 9; i >= 0; --i)
        b->setObjectForKey(num(i), str(("key" + std::to_string(i)).c_str()));
    ASSERT_NE(a->table().bucketCount(), b->table().bucketCount());
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(b->isEqual(a));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_EQ(a->copy()->hash(), a->hash());

    // Every entry counts, also one far down the table order.
    YSmartPtr<YArray> keys = b->allKeys();
    b->setObjectForKey(num(1000), keys->objectAtIndex(keys->count() - 1));
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_NE(a->hash(), b->hash());

    b->removeObjectForKey(keys->objectAtIndex(keys->count() - 1));
    EXPECT_FALSE(a->isEqual(b)) << "counts differ";
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(YArray::array()));
    EXPECT_TRUE(YDictionary::dictionary()->isEqual(YMutableDictionary::dictionary()));
}

TEST(YDictionary, NumberKeysMeetAcrossKindsButNaNKeysNeverDo)
{
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    d->setObjectForKey(str("big"), YNumber::numberWithUnsignedInt(0x80000000u));
    d->setObjectForKey(str("half"), YNumber::numberWithFloat(0.5f));
    EXPECT_EQ(utf8(d->stringForKey(YNumber::numberWithLongLong(0x80000000LL))), "big");
    EXPECT_EQ(utf8(d->stringForKey(YNumber::numberWithDouble(0.5))), "half");

    // A NaN equals no other number, so every NaN object is a key of its own; only the very object
    // finds its entry again.
    YSmartPtr<YNumber> nan = YNumber::numberWithDouble(std::nan(""));
    for (int i = 0; i < 3; ++i)
        d->setObjectForKey(num(i), YNumber::numberWithDouble(std::nan("")));
    d->setObjectForKey(num(3), nan);
    d->setObjectForKey(num(4), YNumber::numberWithFloat(std::nanf("")));
    EXPECT_EQ(d->count(), 7) << "each NaN key is a new entry";
    YSmartPtr<YNumber> otherNaN = YNumber::numberWithDouble(std::nan(""));
    EXPECT_FALSE(d->objectForKey(otherNaN));
    d->removeObjectForKey(otherNaN);
    EXPECT_EQ(d->count(), 7);
    EXPECT_EQ(d->intForKey(nan), 3);
    EXPECT_EQ(d->allKeys()->count(), 7u);
}

TEST(YDictionary, DescriptionListsEntriesInTableOrder)
{
    EXPECT_EQ(utf8(YDictionary::dictionary()->description()), "{YDictionary:\n}\n");
    EXPECT_EQ(utf8(YMutableDictionary::dictionaryWithObjectForKey(str("v"), str("k"))->description()),
              "{YMutableDictionary:\n  k: v}\n");

    YSmartPtr<YDictionary> d = YDictionary::dictionaryWithObjectsAndKeys(
        str("1").get(), str("one").get(), str("2").get(), str("two").get(), nullptr);
    std::vector<std::string> keys = texts(d->allKeys());
    std::vector<std::string> values = texts(d->allValues());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(utf8(d->description()), "{YDictionary:\n  " + keys[0] + ": " + values[0] + ", \n  " + keys[1] +
                                          ": " + values[1] + "}\n");
}

TEST(YDictionary, CursorsAndEnumeratorsWalkInTableOrder)
{
    YSmartPtr<YMutableDictionary> d = numbered(0, 20);
    d->setObjectForKey(str("numbered key"), num(77));
    std::vector<std::string> keys = texts(d->allKeys());

    std::vector<std::string> seen;
    int nulls = 0;
    for (YSmartPtr<YString> key : YForEachKey<YString>(d)) {
        if (!key) ++nulls;
        seen.push_back(utf8(key));
    }
    EXPECT_EQ(nulls, 1) << "the number key shows as null, the walk goes on";
    EXPECT_EQ(seen, keys);

    int64_t sum = 0;
    for (YSmartPtr<YNumber> value : YForEachValue<YNumber>(d))
        if (value) sum += value->longLongValue();
    EXPECT_EQ(sum, 190);

    int passes = 0;
    for (YSmartPtr<YObject> key : YForEachKey<YObject>(nullptr)) {
        (void)key;
        ++passes;
    }
    EXPECT_EQ(passes, 0);

    YSmartPtr<YDictionaryEnumerator> keyWalk = d->keyEnumerator();
    YSmartPtr<YDictionaryEnumerator> valueWalk = d->objectEnumerator();
    YSmartPtr<YArray> values = d->allValues();
    d = nullptr; // the enumerators keep the dictionary alive
    EXPECT_TRUE(YCastPtr<YEnumerator>(keyWalk));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(utf8(YCast<YString>(keyWalk->nextObject())), keys[i]);
        EXPECT_EQ(valueWalk->nextObject().get(), values->objectAtIndex(i));
    }
    EXPECT_FALSE(keyWalk->nextObject());
    EXPECT_FALSE(keyWalk->nextObject());

    YDictionaryIterator cursor(YDictionary::dictionaryWithObjectForKey(num(1), str("only")));
    EXPECT_EQ(utf8(cursor.nextString()), "only");
    EXPECT_FALSE(cursor.next());
    EXPECT_FALSE(cursor.next());
}

} // namespace
