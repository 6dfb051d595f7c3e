#pragma once
// The preferences window as the application settings controller drives it. The window itself
// registers its implementation under this name in the class factory.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YAppSettings;

class HVAppSettingsWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Shows the window on the given keyboard profile (null: the window's own choice).
    virtual void showWithKeyMapperProfile(YString* profile) = 0;
    virtual void selectSSHTunnelsPane() = 0;
    virtual void selectRDGatewaysPane() = 0;
    // Releases what the window holds, at application end.
    virtual void cleanup() = 0;
    // The settings store the window reads and writes, handed in by the settings controller that
    // makes it; a window given none uses the shared store, and one that keeps none ignores it.
    virtual void setSettings(YAppSettings*) {}

protected:
    HVAppSettingsWindowController() = default;
};
