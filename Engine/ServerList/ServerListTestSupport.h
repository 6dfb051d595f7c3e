#pragma once
// Stand-ins that the server-list tests share: a keychain in memory that counts what it is asked,
// a screen kind registered under "RFBServerSettings" with a password of its own, and a policy
// whose cloud switch a test can turn off for a while. Their class names are defined once, in
// RFBServerSettingsTest.cpp, so that they compare by address across the test sources.

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <string>
#include <vector>

namespace server_list_test {

inline YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "<null>";
}

inline std::vector<uint8_t> bytesOf(const YData* data)
{
    if (!data) return {};
    const auto* begin = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(begin, begin + data->length());
}

// Items in memory; every primitive is counted, reads (copyData, copyAttributes, copyAllAttributes)
// apart from writes (addOrUpdate, deleteItems).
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
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        const YMutableDictionary* item = firstMatch(query);
        if (!item) return kYResultFail;
        YSmartPtr<YMutableDictionary> copy = YMutableDictionary::dictionaryWithDictionary(item);
        copy->removeObjectForKey(str(kYKeychainData));
        *attributes = copy;
        return kYResultOK;
    }

    YResult copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* out) override
    {
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        YSmartPtr<YMutableArray> list = YMutableArray::array();
        for (const auto& item : items)
            if (matches(item, query)) list->addObject(item);
        *out = list;
        return kYResultOK;
    }

    YResult copyData(const YDictionary* query, YSmartPtr<YData>* data) override
    {
        ++reads;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        const YMutableDictionary* item = firstMatch(query);
        YSmartPtr<YData> secret = item ? item->dataForKey(str(kYKeychainData)) : nullptr;
        if (!secret) return kYResultFail;
        *data = secret;
        return kYResultOK;
    }

    YResult deleteItems(const YDictionary* query) override
    {
        ++writes;
        if (YResult checked = checkAttributes(query); checked != kYResultOK) return checked;
        std::erase_if(items, [&](const auto& item) { return matches(item, query); });
        return kYResultOK;
    }

    YResult addOrUpdate(const YDictionary* query, const YDictionary* attributes) override
    {
        ++writes;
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
        item->setObjectForKey(str(kYKeychainClassGenericPassword), str(kYKeychainClass));
        item->setObjectForKey(const_cast<YString*>(value), str(attribute));
        item->setObjectForKey(const_cast<YData*>(data), str(kYKeychainData));
        items.push_back(item);
    }

    // The item whose attribute has the value, or null.
    YSmartPtr<YMutableDictionary> item(const char* attribute, const YString* value) const
    {
        for (const auto& candidate : items) {
            YSmartPtr<YString> held = candidate->stringForKey(str(attribute));
            if (held && held->isEqual(value)) return candidate;
        }
        return nullptr;
    }

    std::vector<YSmartPtr<YMutableDictionary>> items;
    int reads = 0;
    int writes = 0;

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

// A VNC-like kind: "port" (5900 by default, not stored), "username" as account, and the secret
// "vncPassword" kept in the item under the same name while "vnc.needStoreAuth" is on.
class TestScreenSettings : public RFBServerSettings {
    // Defined here, not in a test file, so that every test file of the program may use the double.
    // The name points into an array of its own: one object for the whole program, so the name
    // compares equal by pointer in every file (string literals need not share one address).
public:
    static inline const char kClassNameText[] = "TestScreenSettings";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
public:
    static YObject* create() { return new TestScreenSettings; }
    // Registers the kind once for the whole test program, ahead of the real kinds.
    static void registerOnce()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kClassName) == YNotFound)
            factory->registerImplementation(kClassName, RFBServerSettings::kClassName, &create, 0);
    }

    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return RFBServerSettings::cast(name);
    }
    bool acceptsConnectionType(const YString* type) const override
    {
        return type && type->compareCString("connectionTypeVNC", kYStringEncodingUTF8) == 0;
    }
    void addSharedKeys(YMutableArray* keys) const override { keys->addObject(str("port")); }
    void addDeviceKeys(YMutableArray* keys) const override { keys->addObject(str("vnc.needStoreAuth")); }
    YSmartPtr<YObject> defaultValueForKey(const YString* key) const override
    {
        if (key && key->compareCString("port", kYStringEncodingUTF8) == 0)
            return YNumber::numberWithInt(5900);
        return nullptr;
    }
    YSmartPtr<YArray> secretKeys() const override
    {
        YSmartPtr<YMutableArray> keys = YMutableArray::arrayWithArray(RFBServerSettings::secretKeys());
        keys->addObject(str("vncPassword"));
        return keys;
    }
    void importCredentials(const YDictionary* credentials) override
    {
        if (YSmartPtr<YString> password = credentials->stringForKey(str("vncPassword")))
            dictionary()->setObjectForKey(password, str("vncPassword"));
    }
    void exportCredentials(YMutableDictionary* credentials) const override
    {
        if (!needStoreAuth()) return;
        if (YSmartPtr<YString> password = stringForKey(str("vncPassword")))
            credentials->setObjectForKey(password, str("vncPassword"));
    }
    bool needStoreAuth() const override { return dictionary()->boolForKey(str("vnc.needStoreAuth")); }
    void setNeedStoreAuth(bool store) override
    {
        dictionary()->setBoolForKey(store, str("vnc.needStoreAuth"));
    }
    void clearCredentials() override { setValueForKey(nullptr, str("vncPassword")); }
    int64_t port() const override { return intForKey(str("port")); }
    void setPort(int32_t port) override { setInt(port, str("port")); }
    YSmartPtr<YString> accountName() const override { return stringForKey(str("username")); }
};


// A policy whose cloud switch follows `cloudAllowed`; while no test has installed it, the
// program has no policy at all.
class TestPolicy : public HVGlobalPolicy {
    // Defined here, not in a test file, so that every test file of the program may use the double.
    // The name points into an array of its own: one object for the whole program, so the name
    // compares equal by pointer in every file (string literals need not share one address).
public:
    static inline const char kClassNameText[] = "TestPolicy";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
public:
    static inline bool cloudAllowedNow = true;
    static YObject* create() { return new TestPolicy; }
    static void installOnce()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kClassName) == YNotFound)
            factory->registerImplementation(kClassName, HVGlobalPolicy::kClassName, &create, 0);
    }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVGlobalPolicy::cast(name);
    }
    bool cloudAllowed() const override { return cloudAllowedNow; }
    bool clipboardAutoSyncAllowed() const override { return true; }
    bool appleVirtualSessionForced() const override { return false; }
    bool sleepNotificationAllowed() const override { return true; }
};


// Forbids the cloud until the end of the scope.
struct CloudForbidden {
    CloudForbidden()
    {
        TestPolicy::installOnce();
        TestPolicy::cloudAllowedNow = false;
    }
    ~CloudForbidden() { TestPolicy::cloudAllowedNow = true; }
};

} // namespace server_list_test
