#pragma once
// The advanced settings window as the application settings controller drives it. The window
// itself registers its implementation under this name in the class factory.

#include "RizuDuvadudova/YObject.h"

class YAppSettings;

class HVAdvancedSettingsWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Centres the window, makes it key and orders it front.
    virtual void showCentred() = 0;
    // Re-reads the settings the window shows.
    virtual void updateControls() = 0;
    // The settings store the window reads and writes, handed in by the settings controller that
    // makes it; a window given none uses the shared store, and one that keeps none ignores it.
    virtual void setSettings(YAppSettings*) {}

protected:
    HVAdvancedSettingsWindowController() = default;
};
