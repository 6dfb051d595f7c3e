#pragma once
// The advanced settings window as the application settings controller drives it. The window
// itself registers its implementation under this name in the class factory.

#include "RizuDuvadudova/YObject.h"

class HVAdvancedSettingsWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Centres the window, makes it key and orders it front.
    virtual void showCentred() = 0;
    // Re-reads the settings the window shows.
    virtual void updateControls() = 0;

protected:
    HVAdvancedSettingsWindowController() = default;
};
