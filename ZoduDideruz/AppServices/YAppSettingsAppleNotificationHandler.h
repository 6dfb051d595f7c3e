#pragma once
// Takes in the changes that other devices made in the cloud key-value store for one
// cloud-capable settings store, which owns the handler and outlives it. While it lives it is a
// change observer of the cloud store.
//
// For each change it posts "kYAppSettingsDidChangeExternallyNotification" (sender: the settings
// store) on the library's notification centre, synchronously on the reporting thread, with
// "kYAppSettingsChangeReason" (reasons 0, 1 and 2 only) and "kYAppSettingsChangedKeysKey" (when
// the change names keys). Only then does it mirror each changed key into the cache and the
// defaults, so observers already read the cloud values through the store; the defaults are
// synchronized when at least one key was named.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YAppSettingsApple;
class YArray;
class YCloudKeyValueStore;

class YAppSettingsAppleNotificationHandler : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YAppSettingsAppleNotificationHandler(YAppSettingsApple* appSettings, YCloudKeyValueStore* store);
    ~YAppSettingsAppleNotificationHandler() override;
    void* cast(YClassName name) const override;

    void didChangeExternally(int64_t reason, YArray* changedKeys);

private:
    YAppSettingsApple* appSettings_; // not retained: the store owns this handler
    YSmartPtr<YCloudKeyValueStore> store_;
};
