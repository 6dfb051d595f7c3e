#include "Client/Desktop/Sources/Settings/HVAppSettingsController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterSettings()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVAppSettingsController::registerClass(factory);
}
