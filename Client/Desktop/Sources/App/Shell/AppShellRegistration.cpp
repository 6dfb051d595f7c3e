#include "Client/Desktop/Sources/App/Shell/HVPlatformHelperLinux.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterAppShell()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    HVPlatformHelperLinux::registerClass(factory.get());
}
