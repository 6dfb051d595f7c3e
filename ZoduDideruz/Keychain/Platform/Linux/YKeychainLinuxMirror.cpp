/*
 * Keeps a list of item dictionaries and answers queries by a linear scan of it. Each query, for
 * reading, deleting or updating, goes through mirrorMatches, so they agree on what an item is.
 * Reads hand out fresh dictionaries without the secret, which is given out by copyData alone.
 * Writes change the list in place and stamp dates themselves, until replace swaps in a new list.
 */
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxMirror.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <cmath>
#include <cstring>

namespace {

bool isKey(const YString* key, const char* name)
{
    // A null key, or one without a UTF-8 form, equals no name; strcmp is not reached with null.
    const char* text = key ? key->UTF8String() : nullptr;
    return text && std::strcmp(text, name) == 0;
}

bool isDateKey(const YString* key)
{
    return isKey(key, kYKeychainCreationDate) || isKey(key, kYKeychainModificationDate);
}

// A copy that shares nothing with the caller's object (a mutable one included).
YSmartPtr<YObject> mirrorCopyOf(YObject* value)
{
    if (const YString* text = YCastPtr<YString>(value)) return YString::stringWithUTF8String(text->UTF8String());
    if (const YData* bytes = YCastPtr<YData>(value)) return YData::dataWithBytes(bytes->bytes(), bytes->length());
    if (const YDate* date = YCastPtr<YDate>(value))
        return YDate::dateWithTimeIntervalSince1970(date->timeIntervalSince1970());
    return value;
}

YSmartPtr<YMutableDictionary> mirrorCopyOf(const YDictionary* dictionary, bool withSecret)
{
    YSmartPtr<YMutableDictionary> copy = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> keys = dictionary->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        auto* key = YCastPtr<YString>(keys->objectAtIndex(i));
        // Keys that are not text are dropped, and the secret too unless the caller asks for it.
        if (!key || (!withSecret && isKey(key, kYKeychainData))) continue;
        copy->setObjectForKey(mirrorCopyOf(dictionary->objectForKey(key).get()).get(), key);
    }
    return copy;
}

bool sameValue(const YString* key, YObject* held, YObject* wanted)
{
    // A key the item lacks is a mismatch, not a wildcard.
    if (!held || !wanted) return false;
    if (isDateKey(key)) {
        const YDate* have = YCastPtr<YDate>(held);
        const YDate* want = YCastPtr<YDate>(wanted);
        // Fractions are cut off on both sides: 100.2 and 100.9 are the same date, 100.9 and 101.0
        // are not.
        return have && want &&
               std::floor(have->timeIntervalSince1970()) == std::floor(want->timeIntervalSince1970());
    }
    return held->isEqual(wanted);
}

bool mirrorMatches(const YDictionary* item, const YDictionary* query)
{
    // Each key of the query must agree. An empty query has nothing to disagree on and so matches
    // every item, which makes deleteItems empty the list.
    YSmartPtr<YMutableArray> keys = query->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        auto* key = YCastPtr<YString>(keys->objectAtIndex(i));
        if (!sameValue(key, item->objectForKey(key).get(), query->objectForKey(key).get())) return false;
    }
    return true;
}

// Whole seconds, as the store keeps its dates.
YSmartPtr<YDate> nowToTheSecond()
{
    return YDate::dateWithTimeIntervalSince1970(std::floor(YDate::date()->timeIntervalSince1970()));
}

} // namespace

void YKeychainLinuxMirror::replace(const YArray* items)
{
    // A null array leaves the mirror empty.
    items_.clear();
    for (uint64_t i = 0; items && i < items->count(); ++i)
        if (const YDictionary* item = YCastPtr<YDictionary>(items->objectAtIndex(i)))
            items_.push_back(mirrorCopyOf(item, true));
}

const YMutableDictionary* YKeychainLinuxMirror::firstMatch(const YDictionary* query) const
{
    // The earliest item in the list wins, so copyAttributes and copyData pick the same one for the
    // same query. The pointer is good only until the list changes.
    for (const auto& item : items_)
        if (mirrorMatches(item.get(), query)) return item.get();
    return nullptr;
}

YResult YKeychainLinuxMirror::copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) const
{
    const YMutableDictionary* item = firstMatch(query);
    if (!item) return kYResultFail;
    *attributes = mirrorCopyOf(item, false);
    return kYResultOK;
}

YResult YKeychainLinuxMirror::copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items) const
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const auto& item : items_)
        if (mirrorMatches(item.get(), query)) list->addObject(mirrorCopyOf(item.get(), false).get());
    *items = list;
    // No match gives an empty list and still counts as success, unlike the two reads that need one
    // item.
    return kYResultOK;
}

YResult YKeychainLinuxMirror::copyData(const YDictionary* query, YSmartPtr<YData>* data) const
{
    const YMutableDictionary* item = firstMatch(query);
    YSmartPtr<YData> secret = item ? item->dataForKey(YStr(kYKeychainData).get()) : nullptr;
    if (!secret) return kYResultFail;
    *data = YData::dataWithBytes(secret->bytes(), secret->length());
    return kYResultOK;
}

void YKeychainLinuxMirror::deleteItems(const YDictionary* query)
{
    std::erase_if(items_, [query](const auto& item) { return mirrorMatches(item.get(), query); });
}

void YKeychainLinuxMirror::addOrUpdate(const YDictionary* query, const YDictionary* attributes)
{
    // Works on a copy, since the dates are changed below and the caller's dictionary must stay as
    // it is.
    YSmartPtr<YMutableDictionary> changes = mirrorCopyOf(attributes, true);
    // The store keeps its own dates.
    changes->removeObjectForKey(YStr(kYKeychainCreationDate).get());
    changes->removeObjectForKey(YStr(kYKeychainModificationDate).get());
    changes->setObjectForKey(nowToTheSecond().get(), YStr(kYKeychainModificationDate).get());
    for (auto& item : items_) {
        if (!mirrorMatches(item.get(), query)) continue;
        // Keys not among the changes keep their old values, the creation date among them.
        item->addEntriesFromDictionary(changes.get());
        // Only the first match is changed, as in the store, even when the query fits several.
        return;
    }
    // Nothing matched, so the changes become a new item. The query's own values are not added to
    // it.
    changes->setObjectForKey(YStr(kYKeychainClassGenericPassword).get(), YStr(kYKeychainClass).get());
    // A new item starts with both dates equal.
    changes->setObjectForKey(changes->objectForKey(YStr(kYKeychainModificationDate).get()).get(),
                             YStr(kYKeychainCreationDate).get());
    // Without this, copyData would answer failure for an item that was added without a secret.
    if (!changes->dataForKey(YStr(kYKeychainData).get()))
        changes->setObjectForKey(YData::dataWithBytes("", 0).get(), YStr(kYKeychainData).get());
    items_.push_back(changes);
}
