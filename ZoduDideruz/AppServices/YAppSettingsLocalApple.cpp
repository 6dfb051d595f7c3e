#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"

const YClassName YAppSettingsLocalApple::kClassName = "YAppSettingsLocalApple";

YAppSettingsLocalApple::YAppSettingsLocalApple() : defaults_(YUserDefaultsFile::standardDefaults()) {}

YAppSettingsLocalApple::YAppSettingsLocalApple(YUserDefaultsFile* defaults) : defaults_(defaults) {}

void* YAppSettingsLocalApple::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAppSettings::cast(name);
}

YObject* YAppSettingsLocalApple::create()
{
    return new YAppSettingsLocalApple();
}

void YAppSettingsLocalApple::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAppSettings::kClassName,
                                                           &YAppSettingsLocalApple::create, 1);
}

YSmartPtr<YObject> YAppSettingsLocalApple::objectForKey(const YString* key)
{
    return defaults_ ? defaults_->objectForKey(key) : nullptr;
}

void YAppSettingsLocalApple::setObjectForKey(YObject* value, const YString* key)
{
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    if (!key || !defaults_) return;
    if (!defaults_->setObjectForKey(value, key)) warnRefusedValue(this, key);
}

void YAppSettingsLocalApple::removeObjectForKey(const YString* key)
{
    if (defaults_) defaults_->removeObjectForKey(key);
}

YResult YAppSettingsLocalApple::synchronize()
{
    return defaults_ ? defaults_->synchronize() : kYResultFail;
}
