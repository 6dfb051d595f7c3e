/*
 * Fetches the handle wait registered for this platform from the shared class factory, giving null
 * when there is no factory; the waiting itself is left to a subclass.
 */
#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWait.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YMultipleHandleWait::kClassName = "YMultipleHandleWait";

YSmartPtr<YMultipleHandleWait> YMultipleHandleWait::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory) return nullptr;
    return YCast<YMultipleHandleWait>(factory->createInstance(true, kClassName, 0));
}

void* YMultipleHandleWait::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
