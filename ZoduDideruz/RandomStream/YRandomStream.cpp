/*
 * Resolves the abstract stream to the back end the class factory holds under this name, so callers
 * need not name a platform class.
 */
#include "ZoduDideruz/RandomStream/YRandomStream.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YRandomStream::kClassName = "YRandomStream";

void* YRandomStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YInputStream::cast(name);
}

YSmartPtr<YRandomStream> YRandomStream::randomStream()
{
    return YCast<YRandomStream>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0));
}
