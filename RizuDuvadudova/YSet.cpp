#include "RizuDuvadudova/YSet.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YSetEnumerator.h"

const YClassName YSet::kClassName = "YSet";

YSmartPtr<YSet> YSet::setWithObject(YObject* object)
{
    YSmartPtr<YSet> result = YMake<YSet>();
    result->insert(object);
    return result;
}

YSmartPtr<YSet> YSet::setWithObjects(YObject* object, ...)
{
    YSmartPtr<YSet> result = YMake<YSet>();
    va_list more;
    va_start(more, object);
    result->insertObjects(object, more);
    va_end(more);
    return result;
}

YSmartPtr<YSet> YSet::setWithList(const YTArray<YSmartPtr<YObject>>& list)
{
    YSmartPtr<YSet> result = YMake<YSet>();
    for (const YSmartPtr<YObject>& object : list)
        result->insert(object);
    return result;
}

YSmartPtr<YSet> YSet::setWithSet(const YSet* other)
{
    YSmartPtr<YSet> result = YMake<YSet>();
    result->insertMembersOf(other);
    return result;
}

void YSet::insertMembersOf(const YSet* other)
{
    if (!other || other == this) return;
    other->table_.forEach([this](const Table::Cell& cell) { table_.addObject(cell.object); });
}

void YSet::insertObjects(YObject* first, va_list more)
{
    for (YObject* object = first; object; object = va_arg(more, YObject*))
        table_.addObject(object);
}

bool YSet::isEqual(const YObject* other) const
{
    const YSet* that = YCastPtr<YSet>(other);
    if (!that) return false;
    if (that->count() != count()) return false;
    Table::Cursor cursor;
    while (const YObject* mine = table_.nextMember(cursor)) {
        const YObject* theirs = that->table_.member(mine);
        if (!theirs || !mine->isEqual(theirs)) return false;
    }
    return true;
}

uint64_t YSet::hash() const
{
    uint64_t sum = 0;
    table_.forEach([&sum](const Table::Cell& cell) { sum += YHashMix(cell.hash); });
    return sum;
}

YSmartPtr<YString> YSet::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendFormat("{%s: ", className());
    table_.forEach([&text](const Table::Cell& cell) {
        if (YSmartPtr<YString> member = cell.object->description()) text->appendString(member);
        text->appendCharacter(u' ');
    });
    text->appendCharacter(u'}');
    return text;
}

YSmartPtr<YObject> YSet::copy() const { return setWithSet(this); }

YSmartPtr<YObject> YSet::mutableCopy() const { return YMutableSet::setWithSet(this); }

void* YSet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMutableArray> YSet::allObjects() const
{
    YSmartPtr<YMutableArray> objects = YMutableArray::arrayWithCapacity(static_cast<uint64_t>(count()));
    table_.forEach([&objects](const Table::Cell& cell) { objects->addObject(cell.object); });
    return objects;
}

int64_t YSet::count() const { return table_.count(); }

YSmartPtr<YSetEnumerator> YSet::objectEnumerator() const { return YMake<YSetEnumerator>(this); }

YSmartPtr<YObject> YSet::member(const YObject* object) const { return table_.member(object); }

bool YSet::containsObject(const YObject* object) const { return table_.member(object) != nullptr; }
