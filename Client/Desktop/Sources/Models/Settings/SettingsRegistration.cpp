/*
 * Registers the settings models with the shared class factory in one call; code that looks them up
 * there depends on this having run first.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterSettings()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVAppSettingsController::registerClass(factory);
    HVKeyMapper::registerClass(factory);
    HVKeyStrings::registerClass(factory);
    HVMasterPasswordController::registerClass(factory);
}
