#pragma once
// The platform-neutral way to the main menu: asks the main menu's controller to localise its
// items (when made) and to refresh the items that follow the program's state. One shared
// instance from the class factory ("HVCocoaMenuBridge"); cancelling it removes its observations.

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YObject.h"

class YClassFactory;

class HVCocoaMenuBridge : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVCocoaMenuBridge> instance();
    HVCocoaMenuBridge();
    void* cast(YClassName name) const override;

    void updateControls();
    void cancel() override;

private:
    static YObject* create();
};
