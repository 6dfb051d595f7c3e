/*
 * Offers the built-in policy through the class factory: registerClass hands over create as the
 * maker, and cast answers this class's own name and passes others to HVGlobalPolicy.
 */
#include "Engine/RFB/HVGlobalPolicyImpl.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVGlobalPolicyImpl::kClassName = "HVGlobalPolicyImpl";

void HVGlobalPolicyImpl::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVGlobalPolicy::kClassName, &create,
                                                           1);
}

YObject* HVGlobalPolicyImpl::create()
{
    return new HVGlobalPolicyImpl;
}

void* HVGlobalPolicyImpl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGlobalPolicy::cast(name);
}
