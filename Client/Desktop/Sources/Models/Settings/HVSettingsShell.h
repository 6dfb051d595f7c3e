#pragma once
// What the settings models need of the application shell (dispatcher and main window), which
// registers its implementation under "HVSettingsShell" in the class factory. Until it does, or
// in a run without a shell, the shared instance is null and the models do without it.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YClassFactory;

class HVSettingsShell : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The factory's shared implementation, or null.
    static YSmartPtr<HVSettingsShell> shared(YClassFactory* factory);

    // The key-mapper profile name of the active connection; null when no session is active.
    virtual YSmartPtr<YString> activeKeyMapperProfile() = 0;
    // The main window re-reads the application settings it shows (when its window exists).
    virtual void updateAppSettings() = 0;
    // Brings the application to the front, ignoring other applications.
    virtual void activateApplication() = 0;
    // Every stored entry and every connection subsetting of every cloud entry loses its saved
    // credentials and keychain items, and the server list signs out of the cloud service.
    virtual void forgetAllCredentials() = 0;
    // Performs one of the numbered application actions of the menus (10000: reset stored passwords).
    virtual void performMenuAction(int32_t identifier) { (void)identifier; }

protected:
    HVSettingsShell() = default;
};
