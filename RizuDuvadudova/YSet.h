#pragma once
// An unordered collection of distinct objects (distinct: not isEqual), on the same chained hash
// table as dictionaries. Members come out in table order. A YSet never changes after its maker.

#include "RizuDuvadudova/YHashTable.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdarg>
#include <cstdint>

class YArray;
class YMutableArray;
class YSetEnumerator;

class YSet : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Table = YTSet;

    YSet() = default;

    static YSmartPtr<YSet> setWithObject(YObject* object);
    // Every object up to the first null.
    static YSmartPtr<YSet> setWithObjects(YObject* object, ...);
    static YSmartPtr<YSet> setWithList(const YTArray<YSmartPtr<YObject>>& list);
    // The members of the other in its table order; null gives an empty set.
    static YSmartPtr<YSet> setWithSet(const YSet* other);

    bool isEqual(const YObject* other) const override;
    // Combines every member, independent of table order, so equal sets hash equal.
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

    virtual YSmartPtr<YMutableArray> allObjects() const;
    virtual int64_t count() const;
    virtual YSmartPtr<YSetEnumerator> objectEnumerator() const;
    // The stored member equal to the object, or null (also for null).
    virtual YSmartPtr<YObject> member(const YObject* object) const;
    virtual bool containsObject(const YObject* object) const;

    // The hash table, for cursors and the property-list coder (read only).
    const Table& table() const { return table_; }

protected:
    void insert(YObject* object) { table_.addObject(object); }
    void insertMembersOf(const YSet* other);
    void insertObjects(YObject* first, va_list more);

    Table table_;
};
