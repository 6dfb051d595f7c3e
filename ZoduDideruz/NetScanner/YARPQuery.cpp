/*
 * Obtains the back end registered as "YARPQuery" from the shared class factory and answers casts
 * by class name.
 */
#include "ZoduDideruz/NetScanner/YARPQuery.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YARPQuery::kClassName = "YARPQuery";

YSmartPtr<YARPQuery> YARPQuery::create()
{
    return YCast<YARPQuery>(YClassFactory::sharedFactory()->createInstance(true, kClassName).get());
}

void* YARPQuery::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
