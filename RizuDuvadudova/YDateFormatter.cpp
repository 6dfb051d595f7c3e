/*
 * Gets formatters from a class factory instead of constructing them directly, so the factory
 * decides which object stands behind the class name.
 */
#include "RizuDuvadudova/YDateFormatter.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YDateFormatter::kClassName = "YDateFormatter";

YSmartPtr<YDateFormatter> YDateFormatter::instance()
{
    return instanceWithFactory(YClassFactory::sharedFactory());
}

YSmartPtr<YDateFormatter> YDateFormatter::instanceWithFactory(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YDateFormatter>(factory->createInstance(true, kClassName, 0));
}

YSmartPtr<YDateFormatter> YDateFormatter::formatterWithTemplate(const YString* formatTemplate)
{
    YSmartPtr<YDateFormatter> formatter = instance();
    // When the factory gives nothing, the template is not applied and the caller receives null.
    if (formatter) formatter->setDateFormatTemplate(formatTemplate);
    return formatter;
}

void* YDateFormatter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
