#include "ZoduDideruz/AppServices/YAppSettingsAppleNotificationHandler.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YCloudKeyValueStore.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsApple.h"

const YClassName YAppSettingsAppleNotificationHandler::kClassName = "YAppSettingsAppleNotificationHandler";

namespace {

const char* reasonName(int64_t reason)
{
    switch (reason) {
    case 0:
        return "kYAppSettingsReasonServerChange";
    case 1:
        return "kYAppSettingsChangeReasonInitialSyncChange";
    case 2:
        return "kYAppSettingsReasonQuotaViolationChange";
    default:
        return nullptr;
    }
}

} // namespace

YAppSettingsAppleNotificationHandler::YAppSettingsAppleNotificationHandler(YAppSettingsApple* appSettings,
                                                                           YCloudKeyValueStore* store)
    : appSettings_(appSettings), store_(store)
{
    if (store_)
        store_->addChangeObserver(
            YMakeSelectorMethod(this, &YAppSettingsAppleNotificationHandler::didChangeExternally));
}

YAppSettingsAppleNotificationHandler::~YAppSettingsAppleNotificationHandler()
{
    if (store_) store_->removeChangeObserver(this);
}

void* YAppSettingsAppleNotificationHandler::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YAppSettingsAppleNotificationHandler::didChangeExternally(int64_t reason, YArray* changedKeys)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    if (const char* name = reasonName(reason))
        info->setObjectForKey(YStr(name), YStr("kYAppSettingsChangeReason"));
    YSmartPtr<YArray> keys = changedKeys ? YArray::arrayWithArray(changedKeys) : nullptr;
    if (keys) info->setObjectForKey(keys, YStr("kYAppSettingsChangedKeysKey"));

    // Observers run first and already read the cloud values through the store.
    YNotificationCenter::defaultCenter()->postNotificationName(
        YStr("kYAppSettingsDidChangeExternallyNotification"), appSettings_, info);

    if (!keys) return;
    for (uint64_t i = 0; i < keys->count(); ++i)
        if (const YString* key = YCastPtr<YString>(keys->objectAtIndex(i))) appSettings_->mirrorKey(key);
    if (keys->count() > 0 && appSettings_->defaults_) appSettings_->defaults_->synchronize();
}
