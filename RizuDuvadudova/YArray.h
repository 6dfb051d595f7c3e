#pragma once
// Ordered containers of retained objects (never null), the lists that the interfaces of every
// module take and return: YArray for a list fixed once made, YMutableArray for one that
// grows.
//
// YArray is sized exactly for its elements and never changes once made; YMutableArray (declared
// in YMutableArray.h, which this header brings along) grows by powers of two. Equality and search
// use YObject::isEqual (the element's isEqual asked with the object searched for); ordering uses
// a comparator (YSelectorMethodReturns.h). Indexes are not checked: callers keep them below the
// count. Null objects are never stored: makers and mutators pass over them.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethodReturns.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>
#include <initializer_list>

class YString;
class YMutableString;
class YEnumerator;
class YDictionary;
class YMutableDictionary;
class YNumber;

// Options of YArray::indexOfObjectInSortedRange, tested in this order.
inline constexpr uint64_t kYSortedSearchFirstEqual = 0x100;    // the lowest index of an equal run
inline constexpr uint64_t kYSortedSearchLastEqual = 0x200;     // the highest index of an equal run
inline constexpr uint64_t kYSortedSearchInsertionIndex = 0x400; // where the object would be inserted

// A plain ordering function: negative, zero or positive like a comparator.
using YSortFunction = int64_t (*)(const YObject* a, const YObject* b, void* context);

class YArray : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YArray> array();
    static YSmartPtr<YArray> arrayWithObject(YObject* object);
    // The other array's elements in order (null gives an empty array).
    static YSmartPtr<YArray> arrayWithArray(const YArray* array);
    static YSmartPtr<YArray> arrayWithObjects(YObject* const* objects, uint64_t count);
    // Every object up to the first null.
    static YSmartPtr<YArray> arrayWithObjects(std::initializer_list<YObject*> objects);
    static YSmartPtr<YArray> arrayWithList(const YTArray<YSmartPtr<YObject>>& list);
    // The object's copy as an array; null when there is no object or its copy is no array.
    static YSmartPtr<YArray> copyOf(const YObject* object);

    YArray() = default;
    ~YArray() override;

    void* cast(YClassName name) const override;
    // Another array of the same count whose elements are equal one by one.
    bool isEqual(const YObject* other) const override;
    // The hashes of the first (at most 5) elements XORed together, then XORed with that number.
    uint64_t hash() const override;
    // "[<class name>:" then the elements' descriptions separated by ", ", then "]".
    YSmartPtr<YString> description() const override;
    // A new immutable YArray with the same elements (also for a mutable array).
    YSmartPtr<YObject> copy() const override;
    // A new YMutableArray with the same elements.
    YSmartPtr<YObject> mutableCopy() const override;

    // Walks the live array by index.
    virtual YSmartPtr<YEnumerator> objectEnumerator() const;

    uint64_t count() const { return elements_.count; }
    // Borrowed; indexes are not checked.
    YObject* objectAtIndex(uint64_t index) const { return elements_.data[index]; }
    YObject* rawObjectAtIndex(uint64_t index) const { return elements_.data[index]; }
    // The first and last element, retained; null for an empty array.
    YSmartPtr<YObject> firstObject() const;
    YSmartPtr<YObject> lastObject() const;

    // The first index whose element is equal to the object, else YNotFound.
    uint64_t indexOfObject(const YObject* object) const;
    // The same over [location, location + length), cut at the end of the array.
    uint64_t indexOfObjectInRange(const YObject* object, uint64_t location, uint64_t length) const;
    bool containsObject(const YObject* object) const;
    // The elements' descriptions with the separator between them (empty for an empty array).
    YSmartPtr<YMutableString> componentsJoinedByString(const YString* separator) const;

    // Binary search of a range sorted by the comparator, asked as compare (element, object). With
    // kYSortedSearchFirstEqual or kYSortedSearchLastEqual: the lowest or highest index of the run
    // of elements equal to the one found, YNotFound when none is equal. With
    // kYSortedSearchInsertionIndex: the index after the element found, or where the object would
    // be inserted. Without one of these options (or without a comparator): YNotFound. A comparator
    // that contradicts itself gives a meaningless index inside the range, never a read outside it.
    uint64_t indexOfObjectInSortedRange(const YObject* object, uint64_t location, uint64_t length,
                                        uint64_t options, const YComparator* comparator) const;
    // Every adjacent pair compares at most 0; false without a comparator.
    bool isSorted(const YComparator* comparator) const;
    // The predicate holds for every element (true for an empty array); false without a predicate.
    bool allObjectsPass(const YPredicate* predicate) const;

    // Typed getters: the element as a T, retained, or null when it is of another class.
    template <class T> YSmartPtr<T> objectAtIndexAs(uint64_t index) const
    {
        return YCast<T>(objectAtIndex(index));
    }
    template <class T> YSmartPtr<T> firstObjectAs() const { return YCast<T>(firstObject().get()); }
    template <class T> YSmartPtr<T> lastObjectAs() const { return YCast<T>(lastObject().get()); }

    YSmartPtr<YString> stringAtIndex(uint64_t index) const; // null for another class
    YSmartPtr<YArray> arrayAtIndex(uint64_t index) const;
    YSmartPtr<YDictionary> dictionaryAtIndex(uint64_t index) const;
    YSmartPtr<YMutableDictionary> mutableDictionaryAtIndex(uint64_t index) const;
    YSmartPtr<YNumber> numberAtIndex(uint64_t index) const;
    YSmartPtr<YString> firstString() const;
    YSmartPtr<YString> lastString() const;

protected:
    // Takes its own reference on each object; nulls are passed over.
    void appendObjects(YObject* const* objects, uint64_t count);
    void releaseAll();
    static YObject* const* elementsOf(const YArray* array) { return array->elements_.data; }

    YTRawArray<YObject*> elements_;
};

#include "RizuDuvadudova/YMutableArray.h"
