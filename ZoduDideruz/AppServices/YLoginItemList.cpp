/*
 * Makes a login-items list by asking a class factory for the class registered under the list's
 * name and casting the instance to the list type.
 */
#include "ZoduDideruz/AppServices/YLoginItemList.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YLoginItemList::kClassName = "YLoginItemList";

void* YLoginItemList::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YLoginItemList> YLoginItemList::create(YClassFactory* factory)
{
    YSmartPtr<YClassFactory> chosen = factory ? YSmartPtr<YClassFactory>(factory) : YClassFactory::sharedFactory();
    return YCast<YLoginItemList>(chosen->createInstance(true, kClassName, 0));
}
