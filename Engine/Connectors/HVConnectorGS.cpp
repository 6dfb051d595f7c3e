/*
 * Obtains a connector from the shared class factory under this class's name, giving null without a
 * factory, and lets casts to that name succeed.
 */
#include "Engine/Connectors/HVConnectorGS.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVConnectorGS::kClassName = "HVConnectorGS";

YSmartPtr<HVConnectorGS> HVConnectorGS::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVConnectorGS>(factory->createInstance(true, kClassName, 0)) : nullptr;
}

void* HVConnectorGS::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
