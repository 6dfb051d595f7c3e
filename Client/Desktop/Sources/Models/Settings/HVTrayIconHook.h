#pragma once
// What the preferences need of the status-bar menu: showing or removing its icon at once. The
// status-bar menu controller registers an implementation under this name in the class factory;
// until one exists the setting alone is stored and the icon follows at the next start.

#include "RizuDuvadudova/YObject.h"

class YClassFactory;

class HVTrayIconHook : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The factory's shared implementation, or null.
    static YSmartPtr<HVTrayIconHook> shared(YClassFactory* factory);

    virtual void setIconVisible(bool visible) = 0;

protected:
    HVTrayIconHook() = default;
};
