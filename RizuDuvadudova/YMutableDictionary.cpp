/*
 * Exposes the insertion helpers and hash table inherited from YDictionary as public mutators and
 * factories. The factories start from an empty dictionary and fill it through the same helpers the
 * mutators use, so both treat keys and nulls alike.
 */
#include "RizuDuvadudova/YMutableDictionary.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YMutableDictionary::kClassName = "YMutableDictionary";

YSmartPtr<YMutableDictionary> YMutableDictionary::dictionary() { return YMake<YMutableDictionary>(); }

YSmartPtr<YMutableDictionary> YMutableDictionary::dictionaryWithObjectForKey(YObject* object, YObject* key)
{
    YSmartPtr<YMutableDictionary> result = YMake<YMutableDictionary>();
    result->insert(object, key);
    return result;
}

YSmartPtr<YMutableDictionary> YMutableDictionary::dictionaryWithObjectsAndKeys(YObject* object, ...)
{
    YSmartPtr<YMutableDictionary> result = YMake<YMutableDictionary>();
    va_list pairs;
    // The first object is a named parameter, so it is handed over separately; the list begins with
    // its key.
    va_start(pairs, object);
    result->insertObjectsAndKeys(object, pairs);
    va_end(pairs);
    return result;
}

YSmartPtr<YMutableDictionary> YMutableDictionary::dictionaryWithDictionary(const YDictionary* other)
{
    YSmartPtr<YMutableDictionary> result = YMake<YMutableDictionary>();
    result->insertEntriesOf(other);
    return result;
}

void* YMutableDictionary::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YDictionary::cast(name);
}

void YMutableDictionary::setObjectForKey(YObject* object, YObject* key) { insert(object, key); }

// A null object removes the key here, whereas setObjectForKey ignores the call and keeps the old
// entry.
void YMutableDictionary::setOptionalObjectForKey(YObject* object, YObject* key)
{
    if (object)
        insert(object, key);
    else
        table_.remove(key);
}

void YMutableDictionary::setBoolForKey(bool flag, YObject* key)
{
    // False is stored as a number too, so a key set to false stays present.
    insert(YNumber::numberWithBool(flag), key);
}

void YMutableDictionary::removeObjectForKey(const YObject* key) { table_.remove(key); }

void YMutableDictionary::removeAllObjects() { table_.removeAll(); }

void YMutableDictionary::addEntriesFromDictionary(const YDictionary* other) { insertEntriesOf(other); }
