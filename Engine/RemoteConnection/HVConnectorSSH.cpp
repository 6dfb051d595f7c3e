#include "Engine/RemoteConnection/HVConnectorSSH.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVConnectorSSH::kClassName = "HVConnectorSSH";

YSmartPtr<HVConnectorSSH> HVConnectorSSH::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVConnectorSSH>(factory->createInstance(true, kClassName, 0)) : nullptr;
}

void* HVConnectorSSH::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
