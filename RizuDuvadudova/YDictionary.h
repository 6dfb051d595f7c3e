#pragma once
// The key-value container of the whole system (settings records, protocol messages, property
// lists, notification payloads, JSON objects). Keys and values are retained objects, never null;
// keys compare with isEqual after a hash match. Entries come out in table order (bucket, then
// chain), not insertion order. A YDictionary never changes after its maker has filled it.

#include "RizuDuvadudova/YHashTable.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdarg>
#include <cstdint>

class YArray;
class YMutableArray;
class YString;
class YNumber;
class YData;
class YDate;
class YBitmap;
class YMutableDictionary;
class YDictionaryEnumerator;

class YDictionary : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Table = YTDictionary<YSmartPtr<YObject>, YSmartPtr<YObject>>;

    YDictionary() = default;

    static YSmartPtr<YDictionary> dictionary();
    static YSmartPtr<YDictionary> dictionaryWithObjectForKey(YObject* object, YObject* key);
    // object, key, object, key, ..., null: reading stops at the first null object or key.
    static YSmartPtr<YDictionary> dictionaryWithObjectsAndKeys(YObject* object, ...);
    // Entry i is (keys[i], objects[i]) for every index of keys; objects must be at least as long
    // (a shorter objects array stops the filling at its end).
    static YSmartPtr<YDictionary> dictionaryWithObjectsForKeys(const YArray* objects, const YArray* keys);
    static YSmartPtr<YDictionary> dictionaryWithKeysAndObjects(const YTArray<YSmartPtr<YObject>>& keys,
                                                               const YTArray<YSmartPtr<YObject>>& objects);
    // The entries of the other in its table order; null gives an empty dictionary.
    static YSmartPtr<YDictionary> dictionaryWithDictionary(const YDictionary* other);

    // The object's copy as a dictionary, or null.
    static YSmartPtr<YDictionary> copyOf(const YObject* object);

    bool isEqual(const YObject* other) const override;
    // Combines every entry, independent of table order, so equal dictionaries hash equal.
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

    virtual YSmartPtr<YMutableArray> allKeys() const;
    virtual YSmartPtr<YMutableArray> allValues() const;
    virtual int64_t count() const;
    virtual YSmartPtr<YDictionaryEnumerator> keyEnumerator() const;
    virtual YSmartPtr<YDictionaryEnumerator> objectEnumerator() const;
    // The value for an equal key, or null (also for a null key).
    virtual YSmartPtr<YObject> objectForKey(const YObject* key) const;
    // A number's value; false or 0 when absent or not a number.
    virtual bool boolForKey(const YObject* key) const;
    virtual int32_t intForKey(const YObject* key) const;
    virtual int64_t longLongForKey(const YObject* key) const;
    virtual int64_t longForKey(const YObject* key) const;
    // Null when absent or of another class.
    virtual YSmartPtr<YString> stringForKey(const YObject* key) const;

    // The value for the key as a T, null when absent or of another class.
    template <class T> YSmartPtr<T> objectForKeyAs(const YObject* key) const
    {
        YObject* value = borrowedObjectForKey(key);
        return value ? YCast<T>(value) : nullptr;
    }
    YSmartPtr<YDictionary> dictionaryForKey(const YObject* key) const;
    YSmartPtr<YMutableDictionary> mutableDictionaryForKey(const YObject* key) const;
    YSmartPtr<YArray> arrayForKey(const YObject* key) const;
    YSmartPtr<YNumber> numberForKey(const YObject* key) const;
    YSmartPtr<YData> dataForKey(const YObject* key) const;
    // Dates and bitmaps live above this layer: these resolve where their class is known.
    template <class T = YDate> YSmartPtr<T> dateForKey(const YObject* key) const
    {
        return objectForKeyAs<T>(key);
    }
    template <class T = YBitmap> YSmartPtr<T> bitmapForKey(const YObject* key) const
    {
        return objectForKeyAs<T>(key);
    }

    // The hash table, for cursors and the property-list coder (read only).
    const Table& table() const { return table_; }

protected:
    // The value for an equal key without taking a reference, or null.
    YObject* borrowedObjectForKey(const YObject* key) const;
    // Fills the table during construction (and for the mutable class, at any time).
    void insert(YObject* object, YObject* key);
    void insertEntriesOf(const YDictionary* other);
    // Object, key pairs from a varargs list that starts with `first` and ends at a null.
    void insertObjectsAndKeys(YObject* first, va_list pairs);
    void insertObjectsForKeys(const YArray* objects, const YArray* keys);

    Table table_;
};
