/*
 * Obtains the locale object from a class factory and answers the static language query through a
 * newly requested instance. A null factory or a null instance comes back to the caller as null, so
 * results need a check.
 */
#include "RizuDuvadudova/YLocale.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

const YClassName YLocale::kClassName = "YLocale";

YSmartPtr<YLocale> YLocale::instance()
{
    return instanceWithFactory(YClassFactory::sharedFactory());
}

YSmartPtr<YLocale> YLocale::instanceWithFactory(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YLocale>(factory->createInstance(true, kClassName, 0));
}

YSmartPtr<YString> YLocale::preferredLanguage()
{
    YSmartPtr<YLocale> locale = instance();
    return locale ? locale->preferredLanguageOfInstance() : nullptr;
}

void* YLocale::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
