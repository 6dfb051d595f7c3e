#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuIconHook.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVTrayMenuIconHook::kClassName = "HVTrayMenuIconHook";

void HVTrayMenuIconHook::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVTrayIconHook::kClassName, &create, 1);
}

YObject* HVTrayMenuIconHook::create()
{
    return new HVTrayMenuIconHook;
}

void* HVTrayMenuIconHook::cast(YClassName name) const
{
    return name == kClassName ? self() : HVTrayIconHook::cast(name);
}

void HVTrayMenuIconHook::setIconVisible(bool visible)
{
    if (YSmartPtr<HVTrayMenuController> tray = HVTrayMenuController::instance()) tray->setShowIconInMenubar(visible);
}
