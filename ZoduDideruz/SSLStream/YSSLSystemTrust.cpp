/*
 * Ties the abstract evaluator to its class name, which cast recognises and create hands to the
 * shared factory to get an instance.
 */
#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YSSLSystemTrust::kClassName = "YSSLSystemTrust";

void* YSSLSystemTrust::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSSLSystemTrust> YSSLSystemTrust::create()
{
    return YCast<YSSLSystemTrust>(YClassFactory::sharedFactory()->createInstance(true, kClassName));
}
