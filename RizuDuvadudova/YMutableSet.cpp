/*
 * Builds mutable sets and passes their edits on to the YSet base. Additions, whether of one
 * object, an argument list, another set or an array, go through the base's insert functions, while
 * removals act on table_ directly. The class adds no fields of its own, so the base holds the
 * whole state.
 */
#include "RizuDuvadudova/YMutableSet.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YMutableSet::kClassName = "YMutableSet";

YSmartPtr<YMutableSet> YMutableSet::set() { return YMake<YMutableSet>(); }

YSmartPtr<YMutableSet> YMutableSet::setWithObject(YObject* object)
{
    YSmartPtr<YMutableSet> result = YMake<YMutableSet>();
    result->insert(object);
    return result;
}

YSmartPtr<YMutableSet> YMutableSet::setWithObjects(YObject* object, ...)
{
    YSmartPtr<YMutableSet> result = YMake<YMutableSet>();
    va_list more;
    va_start(more, object);
    // A variadic call carries no count, so insertObjects has to find the end of the list itself;
    // va_end stays here beside its va_start.
    result->insertObjects(object, more);
    va_end(more);
    return result;
}

YSmartPtr<YMutableSet> YMutableSet::setWithSet(const YSet* other)
{
    YSmartPtr<YMutableSet> result = YMake<YMutableSet>();
    result->insertMembersOf(other);
    return result;
}

void* YMutableSet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSet::cast(name);
}

void YMutableSet::addObject(YObject* object) { insert(object); }

void YMutableSet::removeObject(const YObject* object) { table_.remove(object); }

void YMutableSet::removeAllObjects() { table_.removeAll(); }

void YMutableSet::unionSet(const YSet* other) { insertMembersOf(other); }

void YMutableSet::addObjectsFromArray(const YArray* array)
{
    if (!array) return;
    for (uint64_t i = 0; i < array->count(); ++i)
        insert(array->objectAtIndex(i));
}
