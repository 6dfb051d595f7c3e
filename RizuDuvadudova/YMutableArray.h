#pragma once
// The growable ordered container (YArray.h declares the immutable one and brings this along).
//
// Enumerators handed out by objectEnumerator walk the live array: elements appended during the
// walk are visited, removals shift what follows. The array keeps a record of its live
// enumerators (each removes itself when destroyed); nothing else changes them.

#include "RizuDuvadudova/YArray.h"

class YMutableArrayEnumerator;

class YMutableArray : public YArray {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YMutableArray> array();
    // The capacity is a hint only: the growth policy decides the storage.
    static YSmartPtr<YMutableArray> arrayWithCapacity(uint64_t capacity);
    static YSmartPtr<YMutableArray> arrayWithObject(YObject* object);
    static YSmartPtr<YMutableArray> arrayWithArray(const YArray* array);
    static YSmartPtr<YMutableArray> arrayWithObjects(YObject* const* objects, uint64_t count);
    static YSmartPtr<YMutableArray> arrayWithObjects(std::initializer_list<YObject*> objects);
    // The object's mutable copy as a mutable array; null when there is none.
    static YSmartPtr<YMutableArray> mutableCopyOf(const YObject* object);

    YMutableArray();
    ~YMutableArray() override;

    void* cast(YClassName name) const override;
    YSmartPtr<YEnumerator> objectEnumerator() const override;

    void addObject(YObject* object)
    {
        if (object && elements_.append(object)) object->retain();
    }
    void addObjectsFromArray(const YArray* array);
    // index from 0 to count; the record of live enumerators is emptied first.
    void insertObjectAtIndex(YObject* object, uint64_t index);
    void removeObjectAtIndex(uint64_t index);
    // Removes every element equal to the object.
    void removeObject(const YObject* object);
    void removeAllObjects();
    // Both do nothing on an empty array.
    void removeFirstObject();
    void removeLastObject();
    void removeObjectsInRange(uint64_t location, uint64_t length);
    void replaceObjectAtIndex(uint64_t index, YObject* object);
    void exchangeObjectAtIndex(uint64_t first, uint64_t second);

    // Quicksort (not stable: equal elements may swap places). A comparator that contradicts
    // itself leaves the elements in some order, never reading or writing outside the array.
    void sortUsingFunction(YSortFunction function);
    void sortUsingComparator(const YComparator* comparator);
    // Removes every element for which the predicate is false; returns the new count.
    uint64_t filterUsingPredicate(const YPredicate* predicate);

private:
    friend class YMutableArrayEnumerator;
    void unregisterEnumerator(YMutableArrayEnumerator* enumerator) const;

    mutable YTArray<YMutableArrayEnumerator*> enumerators_;
};
