#include "Client/Desktop/Sources/Settings/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Settings/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Settings/Preferences/HVMasterPasswordRequesterControllerCocoa.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterSettingsPreferences()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVAppSettingsWindowControllerCocoa::registerClass(factory);
    HVAdvancedSettingsWindowControllerCocoa::registerClass(factory);
    HVMasterPasswordRequesterControllerCocoa::registerClass(factory);
}
