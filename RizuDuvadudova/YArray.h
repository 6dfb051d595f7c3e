#pragma once
// Ordered containers of retained objects (never null).
//
// CONTRACT (other modules are being written against these declarations; keep them, add the rest):

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YString;

class YArray : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YArray> array();
    static YSmartPtr<YArray> arrayWithObjects(YObject* const* objects, uint64_t count);

    uint64_t count() const;
    YObject* objectAtIndex(uint64_t index) const; // borrowed; indexes are not checked
    YSmartPtr<YString> stringAtIndex(uint64_t index) const; // null for another class
    bool containsObject(const YObject* object) const;
};

class YMutableArray : public YArray {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YMutableArray> array();
    static YSmartPtr<YMutableArray> arrayWithCapacity(uint64_t capacity);

    void addObject(YObject* object);
    void insertObjectAtIndex(YObject* object, uint64_t index);
    void removeObjectAtIndex(uint64_t index);
    void removeAllObjects();
};
