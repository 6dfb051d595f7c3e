#include "RizuDuvadudova/YClassFactoryLib.h"

const YClassName YClassFactoryLib::kClassName = "YClassFactoryLib";

void* YClassFactoryLib::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YObject> YClassFactoryLib::createInstanceAtIndex(int64_t, int64_t)
{
    return nullptr;
}
int64_t YClassFactoryLib::indexOfClass(bool, YClassName) const
{
    return YNotFound;
}
YSmartPtr<YObject> YClassFactoryLib::createInstance(bool, YClassName, int64_t)
{
    return nullptr;
}
int64_t YClassFactoryLib::implementationCount(bool, YClassName) const
{
    return 0;
}
