/*
 * Makes host lookups by class name through the shared factory, so this code needs no link to the
 * implementation. Without a factory, create answers null, which callers must check.
 */
#include "RizuDuvadudova/YRunLoopHostLookup.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YRunLoopHostLookup::kClassName = "YRunLoopHostLookup";

void* YRunLoopHostLookup::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YRunLoopHostLookup> YRunLoopHostLookup::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (!factory) return nullptr;
    return YCast<YRunLoopHostLookup>(factory->createInstance(true, kClassName, 0));
}
