#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

const YClassName HVTrayMenuController::kClassName = "HVTrayMenuController";

void HVTrayMenuController::registerClass(YClassFactory* factory) { factory->registerClass(kClassName, &create); }

YObject* HVTrayMenuController::create() { return new HVTrayMenuController(); }

YSmartPtr<HVTrayMenuController> HVTrayMenuController::instance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVTrayMenuController>(factory->sharedInstance(true, kClassName)) : nullptr;
}

HVTrayMenuController::HVTrayMenuController()
{
    YLog("TrayMenu", this, kYLogLevelDebug, "constructor.");
    m_itemController = YMake<HVMenubarItemController>();
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    m_itemController->setIconVisible(settings && YAppSettings::boolForKey(settings, YStr("isShowingIconInMenubar").get()));
}

void* HVTrayMenuController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVTrayMenuController::setShowIconInMenubar(bool show) { m_itemController->setIconVisible(show); }

void HVTrayMenuController::rebuildMenu() { m_itemController->rebuildMenu(); }
