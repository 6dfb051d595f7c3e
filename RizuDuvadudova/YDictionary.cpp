/*
 * Keeps objects under object keys in a hash table, table_. The factories make an empty dictionary
 * and fill it through the insert methods, which pass the value first and the key second. Lookups
 * by key go through the table's find, while whole-dictionary work such as equality, hash,
 * description and the key and value lists walks its cells. Readers allow for a cell whose value is
 * null, though insert() itself stores none.
 */
#include "RizuDuvadudova/YDictionary.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YDictionary::kClassName = "YDictionary";

YSmartPtr<YDictionary> YDictionary::dictionary() { return YMake<YDictionary>(); }

YSmartPtr<YDictionary> YDictionary::dictionaryWithObjectForKey(YObject* object, YObject* key)
{
    YSmartPtr<YDictionary> result = YMake<YDictionary>();
    result->insert(object, key);
    return result;
}

// Arguments alternate object, key, object, key, and the list must end with a null pointer, since
// nothing else tells the reader where to stop.
YSmartPtr<YDictionary> YDictionary::dictionaryWithObjectsAndKeys(YObject* object, ...)
{
    YSmartPtr<YDictionary> result = YMake<YDictionary>();
    va_list pairs;
    va_start(pairs, object);
    result->insertObjectsAndKeys(object, pairs);
    va_end(pairs);
    return result;
}

YSmartPtr<YDictionary> YDictionary::dictionaryWithObjectsForKeys(const YArray* objects, const YArray* keys)
{
    YSmartPtr<YDictionary> result = YMake<YDictionary>();
    result->insertObjectsForKeys(objects, keys);
    return result;
}

YSmartPtr<YDictionary> YDictionary::dictionaryWithKeysAndObjects(const YTArray<YSmartPtr<YObject>>& keys,
                                                                 const YTArray<YSmartPtr<YObject>>& objects)
{
    YSmartPtr<YDictionary> result = YMake<YDictionary>();
    // The shorter array decides: three keys and two objects give two entries, and the third key is
    // ignored.
    const uint64_t n = keys.count < objects.count ? keys.count : objects.count;
    for (uint64_t i = 0; i < n; ++i)
        result->insert(objects[i], keys[i]);
    return result;
}

YSmartPtr<YDictionary> YDictionary::dictionaryWithDictionary(const YDictionary* other)
{
    YSmartPtr<YDictionary> result = YMake<YDictionary>();
    result->insertEntriesOf(other);
    return result;
}

YSmartPtr<YDictionary> YDictionary::copyOf(const YObject* object)
{
    if (!object) return nullptr;
    // The object's own copy() decides what is made; the result is null when that is not a
    // YDictionary.
    YSmartPtr<YObject> copied = object->copy();
    return YCast<YDictionary>(copied);
}

void YDictionary::insert(YObject* object, YObject* key)
{
    if (!object || !key) return;
    table_.setValueForKey(object, key);
}

void YDictionary::insertEntriesOf(const YDictionary* other)
{
    // Adding a dictionary to itself would write to the table while walking it, and could add
    // nothing new.
    if (!other || other == this) return;
    other->table_.forEach([this](const Table::Cell& cell) { table_.setValueForKey(cell.value, cell.key); });
}

void YDictionary::insertObjectsAndKeys(YObject* first, va_list pairs)
{
    // The object is tested before its key is read, because reading past the closing null is
    // undefined. A null object or key in the middle also ends the list: a, k1, null stores one
    // pair and nothing after it.
    for (YObject* object = first; object; object = va_arg(pairs, YObject*)) {
        YObject* key = va_arg(pairs, YObject*);
        if (!key) break;
        table_.setValueForKey(object, key);
    }
}

void YDictionary::insertObjectsForKeys(const YArray* objects, const YArray* keys)
{
    if (!objects || !keys) return;
    const uint64_t n = keys->count() < objects->count() ? keys->count() : objects->count();
    // insert() skips a pair with a null half, so one bad element does not stop the rest.
    for (uint64_t i = 0; i < n; ++i)
        insert(objects->objectAtIndex(i), keys->objectAtIndex(i));
}

bool YDictionary::isEqual(const YObject* other) const
{
    const YDictionary* that = YCastPtr<YDictionary>(other);
    if (!that) return false;
    // With equal counts a one-way walk is enough: if each key here is found there with an equal
    // value, the other has no room for further keys.
    if (that->count() != count()) return false;
    Table::Cursor cursor;
    while (const Table::Cell* cell = table_.next(cursor)) {
        YObject* theirs = that->borrowedObjectForKey(cell->key);
        if (!theirs || !YEqualObjects(cell->value, theirs)) return false;
    }
    return true;
}

uint64_t YDictionary::hash() const
{
    // Equal dictionaries may hold their cells in different orders, so the terms are added, which
    // gives the same sum in any order. Each term mixes the key's hash with its value's, so
    // swapping the values of two keys changes the terms.
    uint64_t sum = 0;
    table_.forEach([&sum](const Table::Cell& cell) {
        const uint64_t valueHash = cell.value ? cell.value->hash() : 0;
        sum += YHashMix(cell.hash ^ YHashMix(valueHash + 0x9E3779B97F4A7C15ull));
    });
    return sum ^ YHashMix(static_cast<uint64_t>(table_.count()));
}

YSmartPtr<YString> YDictionary::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendFormat("{%s:\n", className());
    bool first = true;
    // Entries appear in table order, which is not sorted. The separator goes before each entry but
    // the first, so none trails at the end.
    table_.forEach([&](const Table::Cell& cell) {
        if (!first) text->appendCString(", \n", kYStringEncodingUTF8);
        first = false;
        text->appendCString("  ", kYStringEncodingUTF8);
        if (YSmartPtr<YString> key = cell.key->description()) text->appendString(key);
        text->appendCString(": ", kYStringEncodingUTF8);
        if (!cell.value)
            text->appendCString("NULL", kYStringEncodingUTF8);
        else if (YSmartPtr<YString> value = cell.value->description())
            text->appendString(value);
    });
    text->appendCString("}\n", kYStringEncodingUTF8);
    return text;
}

YSmartPtr<YObject> YDictionary::copy() const { return dictionaryWithDictionary(this); }

YSmartPtr<YObject> YDictionary::mutableCopy() const
{
    return YMutableDictionary::dictionaryWithDictionary(this);
}

void* YDictionary::cast(YClassName name) const
{
    // Answers to its own name and leaves other names to the base class.
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMutableArray> YDictionary::allKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::arrayWithCapacity(static_cast<uint64_t>(count()));
    table_.forEach([&keys](const Table::Cell& cell) { keys->addObject(cell.key); });
    return keys;
}

YSmartPtr<YMutableArray> YDictionary::allValues() const
{
    YSmartPtr<YMutableArray> values = YMutableArray::arrayWithCapacity(static_cast<uint64_t>(count()));
    table_.forEach([&values](const Table::Cell& cell) {
        // Null values are left out, so this list can be shorter than allKeys(), and the same index
        // in both need not belong to one entry.
        if (cell.value) values->addObject(cell.value);
    });
    return values;
}

int64_t YDictionary::count() const { return table_.count(); }

YSmartPtr<YDictionaryEnumerator> YDictionary::keyEnumerator() const
{
    // The flag chooses what the enumerator gives: true for keys, false in objectEnumerator() for
    // values.
    return YMake<YDictionaryEnumerator>(this, true);
}

YSmartPtr<YDictionaryEnumerator> YDictionary::objectEnumerator() const
{
    return YMake<YDictionaryEnumerator>(this, false);
}

YObject* YDictionary::borrowedObjectForKey(const YObject* key) const
{
    // The pointer is borrowed: it adds no reference and must not be used after the dictionary lets
    // go of the value. Null means either a missing key or a null value.
    const Table::Cell* cell = table_.find(key);
    return cell ? cell->value.get() : nullptr;
}

YSmartPtr<YObject> YDictionary::objectForKey(const YObject* key) const { return borrowedObjectForKey(key); }

bool YDictionary::boolForKey(const YObject* key) const
{
    // A missing key and a value that is not a YNumber both give false, and 0 in the integer
    // getters below; numberForKey() hands back the object itself.
    const YNumber* number = YCastPtr<YNumber>(borrowedObjectForKey(key));
    return number ? number->boolValue() : false;
}

int32_t YDictionary::intForKey(const YObject* key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedObjectForKey(key));
    return number ? number->intValue() : 0;
}

int64_t YDictionary::longLongForKey(const YObject* key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedObjectForKey(key));
    return number ? number->longLongValue() : 0;
}

int64_t YDictionary::longForKey(const YObject* key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedObjectForKey(key));
    return number ? number->longValue() : 0;
}

YSmartPtr<YString> YDictionary::stringForKey(const YObject* key) const
{
    // This getter and those below differ only in the class they pass to objectForKeyAs, so the
    // handling of a value of another class is settled there for all of them.
    return objectForKeyAs<YString>(key);
}

YSmartPtr<YDictionary> YDictionary::dictionaryForKey(const YObject* key) const
{
    return objectForKeyAs<YDictionary>(key);
}

YSmartPtr<YMutableDictionary> YDictionary::mutableDictionaryForKey(const YObject* key) const
{
    return objectForKeyAs<YMutableDictionary>(key);
}

YSmartPtr<YArray> YDictionary::arrayForKey(const YObject* key) const { return objectForKeyAs<YArray>(key); }

YSmartPtr<YNumber> YDictionary::numberForKey(const YObject* key) const
{
    return objectForKeyAs<YNumber>(key);
}

YSmartPtr<YData> YDictionary::dataForKey(const YObject* key) const { return objectForKeyAs<YData>(key); }
