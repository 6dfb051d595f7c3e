/*
 * Exercises the array classes with elements whose value, tag and reference count can be checked.
 * makeItems builds the elements, arrayOf puts them into a mutable array and valuesOf reads an
 * array back as plain numbers, so the result of an edit is compared as a vector. Orders supplies
 * the comparators and predicates, consistent and contradictory ones, and counts arguments that are
 * no known element. The vector from makeItems keeps one reference to each element, so a count of 1
 * after the arrays are gone shows that they released theirs.
 */
#include "RizuDuvadudova/YArray.h"

#include "RizuDuvadudova/YArrayEnumerator.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YEnumerator.h"
#include "RizuDuvadudova/YMutableArrayEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethodReturns.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// An element with a value to order by and a tag to tell equal values apart.
class Item : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    Item(int64_t v, int t = 0) : value(v), tag(t) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }
    // Equality looks at the value alone and is false for an object of another class. Two items
    // with value 3 and tags 0 and 1 are equal, so a test that cares which one it got must read the
    // tag.
    bool isEqual(const YObject* other) const override
    {
        const Item* item = YCastPtr<Item>(other);
        return item && item->value == value;
    }
    // Built from the value only, so that equal items hash alike whatever their tags. The cast to
    // unsigned makes the multiplication wrap instead of overflowing.
    uint64_t hash() const override { return static_cast<uint64_t>(value) * 1000003u; }
    YSmartPtr<YString> description() const override
    {
        return YString::stringWithUTF8String(std::to_string(value).c_str());
    }
    const int64_t value;
    const int tag;
};
const YClassName Item::kClassName = "Item";

// The object must be an Item, as the result of the cast is used directly.
int64_t valueOf(const YObject* object) { return YCastPtr<Item>(object)->value; }

// Compares instead of subtracting, so values far apart cannot overflow: 3 against 5 gives -1, 5
// against 3 gives 1, equal values give 0. The unnamed third parameter is there for the signature
// that sortUsingFunction takes.
int64_t byValue(const YObject* a, const YObject* b, void*)
{
    return valueOf(a) < valueOf(b) ? -1 : valueOf(a) > valueOf(b) ? 1 : 0;
}

// Comparators and predicates are methods of an object; this one also checks that every
// argument it is handed is an element of the array under test.
class Orders : public YObject {
public:
    // The objects a comparator may legitimately be handed. While the set is empty, expect only
    // counts calls and reports no strays.
    std::set<const YObject*> members;
    // The result fixed returns for every pair; tests set it before each search or sort.
    int64_t answer = 0;
    // Starts from a constant, so random gives the same sequence of answers in every run.
    uint64_t state = 12345;
    uint64_t strayArguments = 0;
    uint64_t calls = 0;

    void expect(const YObject* object)
    {
        ++calls;
        if (!members.empty() && !members.count(object)) ++strayArguments;
    }
    // Only the first argument goes through expect, whereas fixed and random check both.
    int64_t ascending(const YObject* a, const YObject* b)
    {
        expect(a);
        return byValue(a, b, nullptr);
    }
    int64_t fixed(const YObject* a, const YObject* b)
    {
        expect(a);
        expect(b);
        return answer;
    }
    int64_t random(const YObject* a, const YObject* b)
    {
        expect(a);
        expect(b);
        state = state * 6364136223846793005u + 1442695040888963407u;
        // Takes bit 62 of the state, since the low bits of such a generator repeat after short
        // periods.
        return (state >> 62) & 1 ? 1 : -1; // never 0, never consistent
    }
    bool isEven(const YObject* a) { return valueOf(a) % 2 == 0; }
    bool never(const YObject*) { return false; }
};

// Tags follow the position in the list: {1, 1} gives two equal items with tags 0 and 1. The
// returned vector holds the only reference to each item, which is the baseline for the retain
// counts in the tests.
std::vector<YSmartPtr<Item>> makeItems(std::initializer_list<int64_t> values)
{
    std::vector<YSmartPtr<Item>> items;
    int tag = 0;
    for (int64_t v : values) items.push_back(YMake<Item>(v, tag++));
    return items;
}

YSmartPtr<YMutableArray> arrayOf(const std::vector<YSmartPtr<Item>>& items)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const auto& item : items) array->addObject(item);
    return array;
}

// Reads the elements in index order; all of them must be Items, as valueOf requires.
std::vector<int64_t> valuesOf(const YArray* array)
{
    std::vector<int64_t> values;
    for (uint64_t i = 0; i < array->count(); ++i) values.push_back(valueOf(array->objectAtIndex(i)));
    return values;
}

std::string text(const YString* s) { return s ? s->UTF8String() : "(none)"; }

TEST(YArray, MakersRetainAndDestructionReleases)
{
    auto items = makeItems({1, 2, 3});
    {
        YSmartPtr<YArray> a = YArray::arrayWithObjects({items[0], items[1], nullptr, items[2]});
        EXPECT_EQ(a->count(), 2u); // up to the first null
        // With an explicit count a null is skipped and does not end the list: three slots give the
        // two elements 1 and 3. The brace list above stops at its null and never reaches items[2].
        YObject* raw[] = {items[0], nullptr, items[2]};
        YSmartPtr<YArray> b = YArray::arrayWithObjects(raw, 3);
        EXPECT_EQ(valuesOf(b), (std::vector<int64_t>{1, 3})); // nulls are never stored
        YTArray<YSmartPtr<YObject>> list;
        list.append(items[2].get());
        list.append(items[1].get());
        EXPECT_EQ(valuesOf(YArray::arrayWithList(list)), (std::vector<int64_t>{3, 2}));
        // One reference from the items vector, one from a and one from b. The retain counts after
        // this block then show that a, b, the list and the temporary arrays all let go.
        EXPECT_EQ(items[0]->retainCount(), 3);
        EXPECT_EQ(YArray::arrayWithObject(items[1])->count(), 1u);
        EXPECT_EQ(YArray::array()->count(), 0u);
        EXPECT_EQ(a->className(), YArray::kClassName);
    }
    for (const auto& item : items) EXPECT_EQ(item->retainCount(), 1);
}

TEST(YArray, CopyOfMutableArrayIsAnImmutableSnapshot)
{
    auto items = makeItems({1, 2, 3});
    YSmartPtr<YMutableArray> source = arrayOf(items);
    YSmartPtr<YArray> copy = YArray::copyOf(source);
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->className(), "YArray");
    EXPECT_EQ(copy->className(), YArray::kClassName);
    EXPECT_EQ(YCastPtr<YMutableArray>(copy.get()), nullptr);
    // These edits turn the source from {1, 2, 3} into {2, 3}, {2, 3, 9} and finally {8, 3, 9}. A
    // copy that shared storage with the source would show at least one of them.
    source->removeObjectAtIndex(0);
    source->addObject(YMake<Item>(9));
    source->replaceObjectAtIndex(0, YMake<Item>(8));
    EXPECT_EQ(valuesOf(copy), (std::vector<int64_t>{1, 2, 3}));

    YSmartPtr<YMutableArray> mutableCopy = YMutableArray::mutableCopyOf(copy);
    ASSERT_TRUE(mutableCopy);
    EXPECT_EQ(mutableCopy->className(), YMutableArray::kClassName);
    // The opposite direction: emptying a mutable copy must leave the immutable array it came from
    // with its three elements.
    mutableCopy->removeAllObjects();
    EXPECT_EQ(copy->count(), 3u);
    EXPECT_EQ(YArray::copyOf(items[0]), nullptr); // the object's copy is no array
}

TEST(YArray, EqualityAndHash)
{
    auto items = makeItems({1, 2, 3, 4, 5, 6, 7});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    YSmartPtr<YMutableArray> built = YMutableArray::array();
    for (int64_t v = 1; v <= 7; ++v) built->addObject(YMake<Item>(v)); // equal values, other objects
    YSmartPtr<YArray> b = YArray::arrayWithArray(built);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(b->isEqual(a));
    // The expected hash starts from 5 and takes in the first five elements; items six and seven
    // leave no trace in it. Two arrays that differ only after the fifth element therefore hash
    // alike and are told apart by isEqual.
    uint64_t expected = 5;
    for (int i = 0; i < 5; ++i) expected ^= items[i]->hash();
    EXPECT_EQ(a->hash(), expected);
    EXPECT_EQ(a->hash(), b->hash());
    // Now a has six elements and b seven, so they differ although the six they share are equal.
    a->removeLastObject();
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(items[0]));
    EXPECT_EQ(YArray::array()->hash(), 0u);
}

TEST(YArray, SearchByEquality)
{
    auto items = makeItems({4, 5, 4, 6});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    YSmartPtr<Item> four = YMake<Item>(4), absent = YMake<Item>(7);
    EXPECT_EQ(a->indexOfObject(four), 0u);
    // The second and third arguments are a start and a length, but the result is an index into the
    // whole array. Range (1, 3) covers indexes 1 to 3 and finds the second 4 at index 2; range (1,
    // 1) covers only the 5.
    EXPECT_EQ(a->indexOfObjectInRange(four, 1, 3), 2u);
    EXPECT_EQ(a->indexOfObjectInRange(four, 1, 1), uint64_t(YNotFound));
    EXPECT_EQ(a->indexOfObjectInRange(items[3], 2, 100), 3u); // cut at the end
    // Pins the not-found result to the largest signed 64-bit value, so it is not -1 when read as a
    // signed number.
    EXPECT_EQ(a->indexOfObject(absent), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_FALSE(a->containsObject(absent));
    EXPECT_TRUE(a->containsObject(items[3]));
    EXPECT_EQ(valueOf(a->firstObject()), 4);
    EXPECT_EQ(valueOf(a->lastObject()), 6);
    EXPECT_EQ(YArray::array()->firstObject(), nullptr);
}

TEST(YArray, DescriptionAndJoin)
{
    auto items = makeItems({1, 2, 3});
    // The prefix is the name of the object's own class, so a mutable array prints differently from
    // an immutable one with the same elements. Elements print through their own description, which
    // is how the nested array below appears in full inside the outer one.
    EXPECT_EQ(text(YMutableArray::array()->description()), "[YMutableArray:]");
    EXPECT_EQ(text(YArray::arrayWithObject(items[0])->description()), "[YArray:1]");
    YSmartPtr<YArray> three = YArray::arrayWithObjects({items[0], items[1], items[2]});
    EXPECT_EQ(text(three->description()), "[YArray:1, 2, 3]");
    YSmartPtr<YString> dash = YString::stringWithUTF8String("-");
    EXPECT_EQ(text(three->componentsJoinedByString(dash)), "1-2-3");
    EXPECT_EQ(text(YArray::array()->componentsJoinedByString(dash)), "");
    YSmartPtr<YArray> nested = YArray::arrayWithObjects({three.get(), items[0].get()});
    EXPECT_EQ(text(nested->description()), "[YArray:[YArray:1, 2, 3], 1]");
}

TEST(YArray, TypedGettersGiveNullForAnotherClass)
{
    YSmartPtr<YString> s = YString::stringWithUTF8String("a");
    YSmartPtr<YArray> inner = YArray::array();
    auto items = makeItems({1});
    YSmartPtr<YArray> a = YArray::arrayWithObjects({s.get(), items[0].get(), inner.get()});
    EXPECT_EQ(a->stringAtIndex(0), s);
    EXPECT_EQ(a->stringAtIndex(1), nullptr);
    EXPECT_EQ(a->arrayAtIndex(2), inner);
    EXPECT_EQ(a->arrayAtIndex(0), nullptr);
    EXPECT_EQ(a->firstString(), s);
    EXPECT_EQ(a->lastString(), nullptr);
    EXPECT_EQ(a->objectAtIndexAs<Item>(1), items[0]);

    YSmartPtr<YDictionary> dictionary = YDictionary::dictionary();
    YSmartPtr<YMutableDictionary> mutableDictionary = YMutableDictionary::dictionary();
    YSmartPtr<YNumber> number = YNumber::numberWithInt(3);
    YSmartPtr<YArray> b = YArray::arrayWithObjects({dictionary.get(), mutableDictionary.get(), number.get()});
    EXPECT_EQ(b->dictionaryAtIndex(0), dictionary);
    EXPECT_EQ(b->dictionaryAtIndex(1), mutableDictionary); // a mutable dictionary is a dictionary
    EXPECT_EQ(b->mutableDictionaryAtIndex(0), nullptr);
    EXPECT_EQ(b->mutableDictionaryAtIndex(1), mutableDictionary);
    EXPECT_EQ(b->numberAtIndex(2), number);
    EXPECT_EQ(b->numberAtIndex(0), nullptr);
    YArrayIterator cursor(b);
    EXPECT_EQ(cursor.nextDictionary(), dictionary);
    EXPECT_EQ(cursor.nextDictionary(), mutableDictionary);
    EXPECT_EQ(cursor.nextDictionary(), nullptr);
    // The last nextDictionary gave null because the element is a number, not because the walk
    // ended. current still holds that element and is what tells the two cases apart.
    EXPECT_EQ(cursor.current, number);
}

struct SortedCase {
    int64_t searched;
    uint64_t options;
    uint64_t expected;
};

TEST(YArray, SortedSearchOptions)
{
    auto items = makeItems({1, 3, 3, 3, 5});
    YSmartPtr<YArray> a = YArray::arrayWithArray(arrayOf(items));
    YSmartPtr<Orders> orders = YMake<Orders>();
    auto comparator = YMakeSelectorReturns(orders.get(), &Orders::ascending);
    const uint64_t none = YNotFound;
    // The array is {1, 3, 3, 3, 5}. First-equal finds 3 at index 1 and last-equal at index 3; with
    // both flags set the first wins. The insertion index for 3 is 3, the place of its last equal,
    // while for absent values it is where they would go: 4 gives 4, 0 gives 0, 9 gives 5. With no
    // option set, even a value that is present is not found.
    const SortedCase cases[] = {
        {3, kYSortedSearchFirstEqual, 1},     {3, kYSortedSearchLastEqual, 3},
        {3, kYSortedSearchInsertionIndex, 3}, {4, kYSortedSearchInsertionIndex, 4},
        {0, kYSortedSearchInsertionIndex, 0}, {9, kYSortedSearchInsertionIndex, 5},
        {3, 0, none},                         {1, 0, none},
        {4, kYSortedSearchFirstEqual, none},  {4, kYSortedSearchLastEqual, none},
        {5, kYSortedSearchFirstEqual, 4},     {1, kYSortedSearchLastEqual, 0},
        {3, kYSortedSearchFirstEqual | kYSortedSearchLastEqual, 1},
    };
    for (const SortedCase& c : cases) {
        YSmartPtr<Item> probe = YMake<Item>(c.searched);
        EXPECT_EQ(a->indexOfObjectInSortedRange(probe, 0, a->count(), c.options, comparator), c.expected)
            << "searching " << c.searched << " with options " << c.options;
    }
    // A sub-range is searched alone.
    YSmartPtr<Item> three = YMake<Item>(3);
    // Indexes 2 to 4 are searched, so the answer is 2 although index 1 holds a 3 as well. The two
    // lines below cover an empty range, which gives its own start as insertion index, and a null
    // comparator, which finds nothing.
    EXPECT_EQ(a->indexOfObjectInSortedRange(three, 2, 3, kYSortedSearchFirstEqual, comparator), 2u);
    EXPECT_EQ(a->indexOfObjectInSortedRange(three, 0, 0, kYSortedSearchInsertionIndex, comparator), 0u);
    EXPECT_EQ(a->indexOfObjectInSortedRange(three, 0, 5, kYSortedSearchFirstEqual, nullptr), none);
}

TEST(YArray, SortedSearchWithASelfContradictingComparatorStaysInTheRange)
{
    std::vector<YSmartPtr<Item>> items;
    for (int i = 0; i < 33; ++i) items.push_back(YMake<Item>(i % 3)); // many equal runs
    YSmartPtr<YArray> a = YArray::arrayWithArray(arrayOf(items)); // exact size: overreads are caught
    YSmartPtr<Orders> orders = YMake<Orders>();
    YSmartPtr<Item> probe = YMake<Item>(1);
    for (YSmartPtr<Item>& item : items) orders->members.insert(item.get());
    // The search passes the probe to the comparator as well, so it has to be a member or it would
    // be counted as a stray argument.
    orders->members.insert(probe.get());
    auto fixed = YMakeSelectorReturns(orders.get(), &Orders::fixed);
    auto random = YMakeSelectorReturns(orders.get(), &Orders::random);
    const uint64_t allOptions[] = {kYSortedSearchFirstEqual, kYSortedSearchLastEqual,
                                   kYSortedSearchInsertionIndex};
    for (uint64_t options : allOptions) {
        for (int64_t answer : {-1, 1, 0}) {
            orders->answer = answer;
            uint64_t index = a->indexOfObjectInSortedRange(probe, 0, a->count(), options, fixed);
            // The position is meaningless with such answers, so only the bounds are checked. The
            // count itself is allowed because an insertion may come after the last element.
            EXPECT_TRUE(index <= a->count() || index == uint64_t(YNotFound));
        }
        for (int round = 0; round < 50; ++round) {
            uint64_t index = a->indexOfObjectInSortedRange(probe, 3, 20, options, random);
            // The range starts at 3 and is 20 long, so its elements are 3 to 22 and an insertion
            // index can be at most 23.
            EXPECT_TRUE((index >= 3 && index <= 23) || index == uint64_t(YNotFound)) << index;
        }
    }
    // A range reaching past the end is cut at the end.
    orders->answer = 0;
    // Cut at 33 elements, the range covers indexes 30 to 32. Every comparison answers equal, so
    // the last equal element is the last one in the range.
    EXPECT_EQ(a->indexOfObjectInSortedRange(probe, 30, 100, kYSortedSearchLastEqual, fixed), 32u);
    EXPECT_EQ(orders->strayArguments, 0u);
}

TEST(YArray, IsSortedAndAllObjectsPass)
{
    YSmartPtr<Orders> orders = YMake<Orders>();
    auto ascending = YMakeSelectorReturns(orders.get(), &Orders::ascending);
    auto even = YMakeSelectorReturns(orders.get(), &Orders::isEven);
    // The two equal neighbours must not count as a break in the order. Arrays with no element or
    // one have no pair to compare and are sorted as well.
    auto sorted = arrayOf(makeItems({1, 2, 2, 4}));
    auto unsorted = arrayOf(makeItems({2, 1}));
    EXPECT_TRUE(sorted->isSorted(ascending));
    EXPECT_FALSE(unsorted->isSorted(ascending));
    EXPECT_TRUE(YArray::array()->isSorted(ascending));
    EXPECT_TRUE(arrayOf(makeItems({7}))->isSorted(ascending));
    EXPECT_FALSE(sorted->allObjectsPass(even));
    EXPECT_TRUE(arrayOf(makeItems({2, 4, 0}))->allObjectsPass(even));
    // With no element to fail the predicate, an empty array passes.
    EXPECT_TRUE(YArray::array()->allObjectsPass(even));
}

TEST(YMutableArray, EditingKeepsOrderAndReferences)
{
    auto items = makeItems({0, 1, 2, 3, 4, 5});
    {
        // The capacity reserves room and adds no elements, so the count still starts at 0.
        YSmartPtr<YMutableArray> a = YMutableArray::arrayWithCapacity(100);
        a->addObjectsFromArray(arrayOf(items));
        a->addObjectsFromArray(nullptr);
        a->insertObjectAtIndex(items[5], 0);
        // An index equal to the count is valid for an insertion and appends.
        a->insertObjectAtIndex(items[0], a->count());
        EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{5, 0, 1, 2, 3, 4, 5, 0}));
        // Removes three elements from index 2 on, the values 1, 2 and 3.
        a->removeObjectsInRange(2, 3);
        EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{5, 0, 4, 5, 0}));
        a->removeFirstObject();
        a->removeLastObject();
        // The array is {0, 4, 5} at this point. The exchange makes it {5, 4, 0} and the
        // replacement {5, 1, 0}.
        a->exchangeObjectAtIndex(0, 2);
        a->replaceObjectAtIndex(1, items[1]);
        EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{5, 1, 0}));
        // A null is ignored by adding, inserting and replacing alike, so the count stays 3 and the
        // 5 at index 0 survives.
        a->addObject(nullptr);
        a->insertObjectAtIndex(nullptr, 0);
        a->replaceObjectAtIndex(0, nullptr);
        EXPECT_EQ(a->count(), 3u);
        a->addObjectsFromArray(a); // itself: its count is read once
        EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{5, 1, 0, 5, 1, 0}));
        // One reference from the items vector and two from the array, which holds the same object
        // twice after being appended to itself.
        EXPECT_EQ(items[5]->retainCount(), 3);
        a->removeAllObjects();
        EXPECT_EQ(a->count(), 0u);
        a->removeFirstObject(); // empty: nothing happens
        a->removeLastObject();
        a->addObject(items[2]);
        EXPECT_EQ(a->count(), 1u);
    }
    for (const auto& item : items) EXPECT_EQ(item->retainCount(), 1);
}

TEST(YMutableArray, RemoveObjectRemovesEveryEqualElement)
{
    auto items = makeItems({7, 1, 7, 2, 7});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    // The argument is a new object, so the three 7s can only be matched through isEqual.
    a->removeObject(YMake<Item>(7));
    EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{1, 2}));
    // The object to remove may be held by nothing but the array.
    YSmartPtr<YMutableArray> b = YMutableArray::array();
    b->addObject(YMake<Item>(3));
    b->addObject(YMake<Item>(3));
    b->removeObject(b->objectAtIndex(1));
    EXPECT_EQ(b->count(), 0u);
}

TEST(YMutableArray, FilterKeepsThosePassing)
{
    YSmartPtr<Orders> orders = YMake<Orders>();
    auto items = makeItems({1, 2, 3, 4, 6});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    // The result is the number of elements left, not the number removed: 2, 4 and 6 stay, 1 and 3
    // go.
    EXPECT_EQ(a->filterUsingPredicate(YMakeSelectorReturns(orders.get(), &Orders::isEven)), 3u);
    EXPECT_EQ(valuesOf(a), (std::vector<int64_t>{2, 4, 6}));
    // The element with value 1 was dropped by the filter, so only the items vector still refers to
    // it.
    EXPECT_EQ(items[0]->retainCount(), 1);
    EXPECT_EQ(a->filterUsingPredicate(YMakeSelectorReturns(orders.get(), &Orders::never)), 0u);
    EXPECT_EQ(a->count(), 0u);
}

TEST(YMutableArray, QuicksortAgreesWithStdSort)
{
    YSmartPtr<Orders> orders = YMake<Orders>();
    auto comparator = YMakeSelectorReturns(orders.get(), &Orders::ascending);
    uint64_t state = 99;
    for (int size : {0, 1, 2, 3, 7, 8, 64, 1000}) {
        std::vector<YSmartPtr<Item>> items;
        std::vector<int64_t> expected;
        for (int i = 0; i < size; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            // The shift leaves six bits, so values run from 0 to 63 and the 1000-element round
            // must contain duplicates.
            int64_t v = static_cast<int64_t>(state >> 58); // few values: many equal runs
            items.push_back(YMake<Item>(v));
            expected.push_back(v);
        }
        std::sort(expected.begin(), expected.end());
        YSmartPtr<YMutableArray> a = arrayOf(items);
        a->sortUsingComparator(comparator);
        // Only values are compared with std::sort, because the order among equal elements may
        // differ between the two.
        EXPECT_EQ(valuesOf(a), expected) << size;
        YSmartPtr<YMutableArray> b = arrayOf(items);
        b->sortUsingFunction(byValue);
        EXPECT_EQ(valuesOf(b), expected) << size;
        EXPECT_TRUE(b->isSorted(comparator));
    }
}

TEST(YMutableArray, SortIsNotStable)
{
    auto items = makeItems({1, 1});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    a->sortUsingFunction(byValue);
    // The equal items come out with tags 1 and 0, the reverse of how they went in. A sort that
    // kept the order of equals would fail here, so callers must not count on that order.
    EXPECT_EQ(YCastPtr<Item>(a->objectAtIndex(0))->tag, 1);
    EXPECT_EQ(YCastPtr<Item>(a->objectAtIndex(1))->tag, 0);
}

TEST(YMutableArray, SortWithASelfContradictingComparatorStaysInTheArray)
{
    YSmartPtr<Orders> orders = YMake<Orders>();
    auto fixed = YMakeSelectorReturns(orders.get(), &Orders::fixed);
    auto random = YMakeSelectorReturns(orders.get(), &Orders::random);
    // Powers of two fill the growable block exactly, so an overrun leaves the allocation.
    for (int size : {2, 3, 8, 64, 256}) {
        std::vector<YSmartPtr<Item>> items;
        for (int i = 0; i < size; ++i) items.push_back(YMake<Item>(i));
        // The items of the previous size are destroyed by now. Their old addresses must leave the
        // set, or a stale pointer could pass as a member.
        orders->members.clear();
        for (auto& item : items) orders->members.insert(item.get());
        std::multiset<int64_t> all;
        for (auto& item : items) all.insert(item->value);
        for (int64_t answer : {-1, 1}) {
            orders->answer = answer;
            YSmartPtr<YMutableArray> a = arrayOf(items);
            a->sortUsingComparator(fixed);
            std::vector<int64_t> after = valuesOf(a);
            // The resulting order is undefined for such a comparator. What must hold is that the
            // sort only moves elements, so none is lost or doubled.
            EXPECT_EQ(std::multiset<int64_t>(after.begin(), after.end()), all);
        }
        YSmartPtr<YMutableArray> a = arrayOf(items);
        a->sortUsingComparator(random);
        std::vector<int64_t> after = valuesOf(a);
        EXPECT_EQ(std::multiset<int64_t>(after.begin(), after.end()), all) << size;
    }
    // The counter is not reset between sizes, so this one check covers every sort above.
    EXPECT_EQ(orders->strayArguments, 0u);
}

TEST(YMutableArray, EnumeratorsHandOutStringsByClass)
{
    YSmartPtr<YMutableArray> a = YMutableArray::array();
    a->addObject(YString::stringWithUTF8String("a"));
    a->addObject(YNumber::numberWithInt(7));
    a->addObject(YString::stringWithUTF8String("b"));
    YSmartPtr<YEnumerator> e = a->objectEnumerator();
    YSmartPtr<YString> first = e->nextString();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->UTF8String(), "a");
    // The number is no string: null, and the walk goes on after it.
    EXPECT_FALSE(e->nextString());
    YSmartPtr<YString> last = e->nextString();
    ASSERT_TRUE(last);
    EXPECT_STREQ(last->UTF8String(), "b");
    EXPECT_FALSE(e->nextString());
    // A null from nextString could also mean an element of another class; null from nextObject
    // confirms that the walk is over.
    EXPECT_FALSE(e->nextObject());
}

TEST(YMutableArray, EnumeratorsWalkTheLiveArray)
{
    auto items = makeItems({1, 2, 3});
    YSmartPtr<YMutableArray> a = arrayOf(items);
    YSmartPtr<YEnumerator> e = a->objectEnumerator();
    EXPECT_EQ(e->className(), YMutableArrayEnumerator::kClassName);
    ASSERT_NE(YCastPtr<YEnumerator>(e.get()), nullptr);
    EXPECT_EQ(valueOf(e->nextObject()), 1);
    a->addObject(YMake<Item>(4)); // appended during the walk: visited
    a->removeObjectAtIndex(0);    // a removal shifts what follows
    // After the first step the position is 1. Adding 4 and removing index 0 leaves {2, 3, 4}, so
    // position 1 now holds 3 and the walk passes over 2.
    EXPECT_EQ(valueOf(e->nextObject()), 3);
    EXPECT_EQ(valueOf(e->nextObject()), 4);
    EXPECT_EQ(e->nextObject(), nullptr);

    // Made before addObject: the added element comes at the end of the walk.
    YSmartPtr<YEnumerator> early = a->objectEnumerator();
    YSmartPtr<YEnumerator> another = a->objectEnumerator();
    a->addObject(YMake<Item>(5));
    std::vector<int64_t> seen;
    while (YSmartPtr<YObject> o = early->nextObject()) seen.push_back(valueOf(o));
    EXPECT_EQ(seen, (std::vector<int64_t>{2, 3, 4, 5}));

    // The enumerator keeps the array alive; inserting empties the record, then dropping the
    // enumerators afterwards is harmless.
    a->insertObjectAtIndex(items[0], 0);
    // This plain pointer holds no reference. It stays usable after a is cleared only because the
    // enumerators still retain the array.
    YArray* raw = a.get();
    a = nullptr;
    EXPECT_EQ(raw->count(), 5u);
    early = nullptr;
    // This enumerator has not stepped yet, so it starts at index 0 and sees the element inserted
    // there after it was made.
    EXPECT_EQ(valueOf(another->nextObject()), 1);
    another = nullptr;
    e = nullptr;
}

TEST(YArray, ImmutableEnumerator)
{
    auto items = makeItems({1, 2});
    YSmartPtr<YArray> a = YArray::arrayWithObjects({items[0].get(), items[1].get()});
    YSmartPtr<YEnumerator> e = a->objectEnumerator();
    EXPECT_EQ(e->className(), YArrayEnumerator::kClassName);
    // Asking for the base class by name works because cast passes names it does not know on to its
    // parent.
    EXPECT_NE(e->cast(YEnumerator::kClassName), nullptr);
    a = nullptr; // held by the enumerator
    EXPECT_EQ(valueOf(e->nextObject()), 1);
    EXPECT_EQ(valueOf(e->nextObject()), 2);
    EXPECT_EQ(e->nextObject(), nullptr);
    // Asking again after the end gives null again.
    EXPECT_EQ(e->nextObject(), nullptr);
}

} // namespace
