#pragma once
// Stand-ins that the server-list tests share: the keychain in memory of the keychain's tests,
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
#include "ZoduDideruz/Keychain/RecordingKeychain.h"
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

using halvane::test::RecordingKeychain;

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
