/*
 * Passes menu requests on to the shared HVCocoaMenuController, so callers reach the menu through a
 * class factory object and need not know the controller.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuBridge.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"

const YClassName HVCocoaMenuBridge::kClassName = "HVCocoaMenuBridge";

void HVCocoaMenuBridge::registerClass(YClassFactory* factory) { factory->registerClass(kClassName, &create); }

YObject* HVCocoaMenuBridge::create() { return new HVCocoaMenuBridge(); }

YSmartPtr<HVCocoaMenuBridge> HVCocoaMenuBridge::instance()
{
    // Without a factory there is no instance, so callers have to allow for null.
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVCocoaMenuBridge>(factory->sharedInstance(true, kClassName)) : nullptr;
}

HVCocoaMenuBridge::HVCocoaMenuBridge()
{
    YLog("MenuBridge", this, kYLogLevelDebug, "constructor.");
    // The first shared() call builds the whole menu bar, so making the bridge is enough to bring
    // it up.
    HVCocoaMenuController::shared()->localizeThis();
}

void* HVCocoaMenuBridge::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // With two bases the MCancellable part has an address of its own; the static_cast adjusts the
    // pointer before it becomes a void pointer. MObject is answered through the same part.
    if (name == MObject::kClassName || name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return YObject::cast(name);
}

void HVCocoaMenuBridge::updateControls() { HVCocoaMenuController::shared()->updateControls(); }

void HVCocoaMenuBridge::cancel() { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
