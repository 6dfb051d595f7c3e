/*
 * Fetches the shared class factory once and passes it to the static registerClass of three window
 * controller classes, so a further controller of this module needs its own line here.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVMasterPasswordRequesterControllerCocoa.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterSettingsPreferences()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVAppSettingsWindowControllerCocoa::registerClass(factory);
    HVAdvancedSettingsWindowControllerCocoa::registerClass(factory);
    HVMasterPasswordRequesterControllerCocoa::registerClass(factory);
}
