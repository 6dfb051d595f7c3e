#include "Client/Desktop/Sources/Shell/HVEventsHelper.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVEventsHelper::kClassName = "HVEventsHelper";

void* HVEventsHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVEventsHelper> HVEventsHelper::instance()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVEventsHelper>(factory->sharedInstance(true, kClassName)) : nullptr;
}
