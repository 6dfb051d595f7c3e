#include "RizuDuvadudova/YMutex.h"

const YClassName YMutex::kClassName = "YMutex";

YSmartPtr<YMutex> YMutex::mutex()
{
    return YMake<YMutex>();
}

void* YMutex::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
