#pragma once
// A dictionary that changes through its mutators. Null keys and null objects are refused (the
// call does nothing), so the table never holds a null.

#include "RizuDuvadudova/YDictionary.h"

class YMutableDictionary : public YDictionary {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableDictionary() = default;

    static YSmartPtr<YMutableDictionary> dictionary();
    static YSmartPtr<YMutableDictionary> dictionaryWithObjectForKey(YObject* object, YObject* key);
    // object, key, ..., null, as the immutable form.
    static YSmartPtr<YMutableDictionary> dictionaryWithObjectsAndKeys(YObject* object, ...);
    static YSmartPtr<YMutableDictionary> dictionaryWithDictionary(const YDictionary* other);

    void* cast(YClassName name) const override;

    // Inserts, or gives an equal key the new object (the stored key object stays).
    void setObjectForKey(YObject* object, YObject* key);
    // Stores the object, or removes the key when the object is null.
    void setOptionalObjectForKey(YObject* object, YObject* key);
    // Stores the shared true or false number.
    void setBoolForKey(bool flag, YObject* key);
    void removeObjectForKey(const YObject* key);
    // Empties the dictionary and goes back to 8 buckets.
    void removeAllObjects();
    // Every entry of the other in its table order; equal keys take the other's values.
    void addEntriesFromDictionary(const YDictionary* other);
};
