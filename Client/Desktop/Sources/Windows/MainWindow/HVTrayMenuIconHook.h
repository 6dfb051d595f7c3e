#pragma once
// The preferences' way to the status-area icon: the tray menu controller shows or removes it.

#include "Client/Desktop/Sources/Models/Settings/HVTrayIconHook.h"

class YClassFactory;

class HVTrayMenuIconHook : public HVTrayIconHook {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    void* cast(YClassName name) const override;
    void setIconVisible(bool visible) override;

private:
    static YObject* create();
};
