#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVEventsHelperLinux.h"
#include "Client/Desktop/Sources/Shell/HVNotificator.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterAppShell()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVDispatcher::registerClass(factory.get());
    HVPlatformHelperLinux::registerClass(factory.get());
    HVEventsHelperLinux::registerClass(factory.get());
    HVNotificator::registerClass(factory.get());
}
