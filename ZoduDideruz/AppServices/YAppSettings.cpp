#include "ZoduDideruz/AppServices/YAppSettings.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/YCloudAppSettings.h"

const YClassName YAppSettings::kClassName = "YAppSettings";

void* YAppSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YAppSettings::reserved()
{
    return kYResultFail;
}

bool YAppSettings::hasKey(const YString* key)
{
    return objectForKey(key) != nullptr;
}

void YAppSettings::setOrRemoveObjectForKey(YObject* value, const YString* key)
{
    if (value)
        setObjectForKey(value, key);
    else
        removeObjectForKey(key);
}

void YAppSettings::warnRefusedValue(const YObject* settings, const YString* key)
{
    YLog("AppSettings", settings, kYLogLevelWarn,
         "refused the value for \"%s\": it has no property-list form.",
         key && key->UTF8String() ? key->UTF8String() : "");
}

YSmartPtr<YAppSettings> YAppSettings::sharedSettings()
{
    return settingsWithFactory(YClassFactory::sharedFactory());
}

YSmartPtr<YAppSettings> YAppSettings::sharedLocalSettings()
{
    return localSettings(YClassFactory::sharedFactory());
}

YSmartPtr<YAppSettings> YAppSettings::settingsWithFactory(YClassFactory* factory)
{
    if (YSmartPtr<YCloudAppSettings> cloud = cloudSettings(factory)) return cloud;
    return localSettings(factory);
}

YSmartPtr<YCloudAppSettings> YAppSettings::cloudSettings(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YCloudAppSettings>(factory->sharedInstance(true, YCloudAppSettings::kClassName));
}

YSmartPtr<YAppSettings> YAppSettings::localSettings(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YAppSettings>(factory->sharedInstance(true, kClassName));
}

YSmartPtr<YNumber> YAppSettings::numberForKey(YAppSettings* settings, const YString* key)
{
    if (!settings) return nullptr;
    return YCast<YNumber>(settings->objectForKey(key));
}

bool YAppSettings::boolForKey(YAppSettings* settings, const YString* key)
{
    YSmartPtr<YNumber> number = numberForKey(settings, key);
    return number && number->boolValue();
}

int32_t YAppSettings::intForKey(YAppSettings* settings, const YString* key)
{
    YSmartPtr<YNumber> number = numberForKey(settings, key);
    return number ? number->intValue() : 0;
}

int64_t YAppSettings::int64ForKey(YAppSettings* settings, const YString* key)
{
    YSmartPtr<YNumber> number = numberForKey(settings, key);
    return number ? number->longValue() : 0;
}

double YAppSettings::doubleForKey(YAppSettings* settings, const YString* key)
{
    YSmartPtr<YNumber> number = numberForKey(settings, key);
    return number ? number->doubleValue() : 0.0;
}

YSmartPtr<YString> YAppSettings::stringForKey(YAppSettings* settings, const YString* key)
{
    if (!settings) return nullptr;
    return YCast<YString>(settings->objectForKey(key));
}

void YAppSettings::setBoolForKey(YAppSettings* settings, bool value, const YString* key)
{
    if (settings) settings->setObjectForKey(YNumber::numberWithBool(value), key);
}

void YAppSettings::setIntForKey(YAppSettings* settings, int32_t value, const YString* key)
{
    if (settings) settings->setObjectForKey(YNumber::numberWithInt(value), key);
}

void YAppSettings::setInt64ForKey(YAppSettings* settings, int64_t value, const YString* key)
{
    if (settings) settings->setObjectForKey(YNumber::numberWithLongLong(value), key);
}

void YAppSettings::setDoubleForKey(YAppSettings* settings, double value, const YString* key)
{
    if (settings) settings->setObjectForKey(YNumber::numberWithDouble(value), key);
}
