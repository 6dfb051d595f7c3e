/*
 * Finds the toolkit's event loop through the class factory, under this class's name, so callers
 * need no toolkit type and get null when there is no factory.
 */
#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVApplicationMain::kClassName = "HVApplicationMain";

void* HVApplicationMain::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVApplicationMain> HVApplicationMain::shared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVApplicationMain>(factory->sharedInstance(true, kClassName)) : nullptr;
}
