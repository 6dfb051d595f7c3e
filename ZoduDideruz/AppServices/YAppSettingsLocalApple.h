#pragma once
// The plain settings store ("YAppSettings"): every call goes straight to the user defaults, so
// writes made elsewhere in them are seen at once. It never sees cloud values.

#include "ZoduDideruz/AppServices/YAppSettings.h"

class YUserDefaultsFile;

class YAppSettingsLocalApple : public YAppSettings {
    Y_DECLARE_CLASS_NAME()
public:
    // Over the process-wide defaults.
    YAppSettingsLocalApple();
    explicit YAppSettingsLocalApple(YUserDefaultsFile* defaults);
    void* cast(YClassName name) const override;

    // Registers this class as the implementation of "YAppSettings" (priority 1).
    static void registerClass();

    YSmartPtr<YObject> objectForKey(const YString* key) override;
    void setObjectForKey(YObject* value, const YString* key) override;
    void removeObjectForKey(const YString* key) override;
    YResult synchronize() override;

private:
    static YObject* create();

    YSmartPtr<YUserDefaultsFile> defaults_;
};
