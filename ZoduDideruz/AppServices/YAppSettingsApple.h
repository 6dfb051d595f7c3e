#pragma once
// The cloud-capable settings store ("YCloudAppSettings"). It reads from a snapshot of the user
// defaults taken when it is made (`cache`), so later changes that other code makes in the
// defaults (the plain store's included) are not seen here. While mirroring is on, reads prefer
// the cloud store's value and writes go to the cloud store, the cache and the defaults, in that
// order; turning mirroring on moves no values either way. Changes made on other devices are
// posted as "kYAppSettingsDidChangeExternallyNotification" and then taken into the cache and
// the defaults (YAppSettingsAppleNotificationHandler).
//
// The cache takes no lock: the store is used from the main thread, and external changes arrive
// on the thread the cloud store reports them on.

#include "ZoduDideruz/AppServices/YCloudAppSettings.h"

class YAppSettingsAppleNotificationHandler;
class YClassFactory;
class YCloudKeyValueStore;
class YMutableDictionary;
class YUserDefaultsFile;

class YAppSettingsApple : public YCloudAppSettings {
    Y_DECLARE_CLASS_NAME()
public:
    // Over the process-wide defaults; the cloud store is looked up in the shared class factory.
    YAppSettingsApple();
    // Over the given defaults; the cloud store is looked up in `factory` (which must outlive
    // the store; null: the shared one).
    YAppSettingsApple(YUserDefaultsFile* defaults, YClassFactory* factory);
    ~YAppSettingsApple() override;
    void* cast(YClassName name) const override;

    // Registers this class as the implementation of "YCloudAppSettings" (priority 1).
    static void registerClass();

    YSmartPtr<YObject> objectForKey(const YString* key) override;
    void setObjectForKey(YObject* value, const YString* key) override;
    void removeObjectForKey(const YString* key) override;
    YResult synchronize() override;

    bool isCloudAvailable() override;
    YResult setCloudEnabled(bool enabled) override;

    bool cloudEnabled() const { return cloudEnabled_; }
    YCloudKeyValueStore* cloudStore() const { return cloudStore_; }
    YAppSettingsAppleNotificationHandler* changeHandler() const { return changeHandler_; }
    // The value the cache holds for the key, whatever the cloud store says.
    YSmartPtr<YObject> cachedObjectForKey(const YString* key) const;

private:
    friend class YAppSettingsAppleNotificationHandler;

    static YObject* create();
    YClassFactory* factory() const;
    // Takes the cloud store's value of the key into the cache and the defaults, or removes the
    // key from both when the cloud store has none.
    void mirrorKey(const YString* key);

    YSmartPtr<YMutableDictionary> cache_;
    YSmartPtr<YCloudKeyValueStore> cloudStore_;
    bool cloudEnabled_ = false;
    YSmartPtr<YAppSettingsAppleNotificationHandler> changeHandler_;
    YSmartPtr<YUserDefaultsFile> defaults_;
    YClassFactory* factory_ = nullptr;
};
