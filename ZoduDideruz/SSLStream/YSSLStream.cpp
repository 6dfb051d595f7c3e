/*
 * Uses one class name twice: cast compares against it, and create has the shared factory make an
 * instance for it.
 */
#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YSSLStream::kClassName = "YSSLStream";

void* YSSLStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSSLStream> YSSLStream::create()
{
    return YCast<YSSLStream>(YClassFactory::sharedFactory()->createInstance(true, kClassName));
}
