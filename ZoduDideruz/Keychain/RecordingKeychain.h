#pragma once
// A keychain in memory for tests that need one without a Secret Service (and for the
// ThreadSanitizer runs, which have no instrumented GLib).

#include "ZoduDideruz/Keychain/YKeychain.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <mutex>
#include <vector>

namespace halvane::test {

inline YSmartPtr<YString> keychainText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// Items in memory; every primitive is counted, reads (copyData, copyAttributes, copyAllAttributes)
// apart from writes (addOrUpdate, deleteItems), and runs under the keychain's mutex as a real
// keychain does (the test's own reads of the fields do not lock).
class RecordingKeychain : public YKeychain {
    // Defined here, not in a test file, so that every test file of the program may use the double.
    // The name points into an array of its own: one object for the whole program, so the name
    // compares equal by pointer in every file (string literals need not share one address).
public:
    static inline const char kClassNameText[] = "RecordingKeychain";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YKeychain::cast(name);
    }

    YResult copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        const YMutableDictionary* item = loaded ? firstMatch(query) : nullptr;
        if (!item) return kYResultFail;
        YSmartPtr<YMutableDictionary> copy = YMutableDictionary::dictionaryWithDictionary(item);
        copy->removeObjectForKey(keychainText(kYKeychainData));
        *attributes = copy;
        return kYResultOK;
    }

    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* out) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        if (!loaded) return kYResultFail;
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        for (const auto& item : items)
            if (matches(item, query)) list->addObject(YMutableDictionary::dictionaryWithDictionary(item));
        *out = list;
        return kYResultOK;
    }

    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        const YMutableDictionary* item = loaded ? firstMatch(query) : nullptr;
        YSmartPtr<YData> secret = item ? item->dataForKey(keychainText(kYKeychainData)) : nullptr;
        if (!secret) return kYResultFail;
        *data = secret;
        return kYResultOK;
    }

    YResult deleteItems(const YDictionary* query) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        ++writes;
        if (refusesWrites) return kYResultFail;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        std::erase_if(items, [&](const auto& item) { return matches(item, query); });
        return kYResultOK;
    }

    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        ++writes;
        if (refusesWrites) return kYResultFail;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        if (YResult checked = checkAttributes(attributes); checked != kYResultOK) return checked;
        for (auto& item : items) {
            if (!matches(item, query)) continue;
            item->addEntriesFromDictionary(attributes);
            return kYResultOK;
        }
        items.push_back(YMutableDictionary::dictionaryWithDictionary(attributes));
        return kYResultOK;
    }

    // An item the test puts in place as if an earlier run had written it; not counted.
    void store(const char* attribute, const YString* value, const YData* data)
    {
        YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
        item->setObjectForKey(keychainText(kYKeychainClassGenericPassword), keychainText(kYKeychainClass));
        item->setObjectForKey(const_cast<YString*>(value), keychainText(attribute));
        item->setObjectForKey(const_cast<YData*>(data), keychainText(kYKeychainData));
        items.push_back(item);
    }

    // The item whose attribute has the value, or null.
    YSmartPtr<YMutableDictionary> item(const char* attribute, const YString* value) const
    {
        for (const auto& candidate : items) {
            YSmartPtr<YString> held = candidate->stringForKey(keychainText(attribute));
            if (held && held->isEqual(value)) return candidate;
        }
        return nullptr;
    }

    // A keyring that is not running, as the dialogs see it.
    bool isReachable() override { return reachable; }
    // A keychain still waiting for its store's answer: every read fails, writes are taken.
    bool isLoaded() override { return loaded; }

    std::vector<YSmartPtr<YMutableDictionary>> items;
    int reads = 0;
    int writes = 0;
    bool reachable = true;
    bool loaded = true;
    // A keyring that went away after the dialog: every write fails.
    bool refusesWrites = false;

private:
    static bool matches(const YMutableDictionary* item, const YDictionary* query)
    {
        YSmartPtr<YArray> keys = query->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            YSmartPtr<YObject> held = item->objectForKey(key);
            if (!held || !held->isEqual(query->objectForKey(key))) return false;
        }
        return true;
    }

    const YMutableDictionary* firstMatch(const YDictionary* query) const
    {
        for (const auto& item : items)
            if (matches(item, query)) return item;
        return nullptr;
    }
};

} // namespace halvane::test
