/*
 * Hands the shell's classes to the shared class factory, one registerClass call each. This has to
 * happen before the factory is asked for one of them by name.
 */
#include "Client/Desktop/Sources/App/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/App/Shell/HVEventsHelperLinux.h"
#include "Client/Desktop/Sources/App/Shell/HVNotificator.h"
#include "Client/Desktop/Sources/App/Shell/HVPlatformHelperLinux.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterAppShell()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVDispatcher::registerClass(factory.get());
    HVPlatformHelperLinux::registerClass(factory.get());
    HVEventsHelperLinux::registerClass(factory.get());
    HVNotificator::registerClass(factory.get());
}
