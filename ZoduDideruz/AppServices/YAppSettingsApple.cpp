#include "ZoduDideruz/AppServices/YAppSettingsApple.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YCloudKeyValueStore.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsAppleNotificationHandler.h"

const YClassName YAppSettingsApple::kClassName = "YAppSettingsApple";

YAppSettingsApple::YAppSettingsApple() : YAppSettingsApple(YUserDefaultsFile::standardDefaults(), nullptr) {}

YAppSettingsApple::YAppSettingsApple(YUserDefaultsFile* defaults, YClassFactory* factory)
    : defaults_(defaults), factory_(factory)
{
    YSmartPtr<YDictionary> snapshot = defaults_ ? defaults_->dictionaryRepresentation() : nullptr;
    cache_ =
        snapshot ? YMutableDictionary::dictionaryWithDictionary(snapshot) : YMutableDictionary::dictionary();
}

YAppSettingsApple::~YAppSettingsApple()
{
    // The handler goes first: it stops observing the cloud store before the store is released.
    changeHandler_ = nullptr;
    cloudStore_ = nullptr;
}

void* YAppSettingsApple::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YCloudAppSettings::cast(name);
}

YObject* YAppSettingsApple::create()
{
    return new YAppSettingsApple();
}

void YAppSettingsApple::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YCloudAppSettings::kClassName,
                                                           &YAppSettingsApple::create, 1);
}

YClassFactory* YAppSettingsApple::factory() const
{
    return factory_ ? factory_ : YClassFactory::sharedFactory().get();
}

YSmartPtr<YObject> YAppSettingsApple::objectForKey(const YString* key)
{
    if (!key) return nullptr;
    if (cloudEnabled_ && cloudStore_)
        if (YSmartPtr<YObject> value = cloudStore_->objectForKey(key)) return value;
    return cache_->objectForKey(key);
}

YSmartPtr<YObject> YAppSettingsApple::cachedObjectForKey(const YString* key) const
{
    return key ? cache_->objectForKey(key) : nullptr;
}

void YAppSettingsApple::setObjectForKey(YObject* value, const YString* key)
{
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    if (!key) return;
    // The form every store keeps; a value without one is refused before anything changes.
    YSmartPtr<YObject> stored = YUserDefaultsFile::propertyListCopy(value);
    if (!stored) {
        warnRefusedValue(this, key);
        return;
    }
    YSmartPtr<YString> storedKey = YCast<YString>(key->copy());
    if (cloudEnabled_ && cloudStore_) cloudStore_->setObjectForKey(stored, storedKey);
    cache_->setObjectForKey(value, storedKey);
    if (defaults_) defaults_->setObjectForKey(stored, storedKey);
}

void YAppSettingsApple::removeObjectForKey(const YString* key)
{
    if (!key) return;
    if (cloudEnabled_ && cloudStore_) cloudStore_->removeObjectForKey(key);
    cache_->removeObjectForKey(key);
    if (defaults_) defaults_->removeObjectForKey(key);
}

YResult YAppSettingsApple::synchronize()
{
    if (cloudEnabled_ && cloudStore_) cloudStore_->synchronize();
    return defaults_ ? defaults_->synchronize() : kYResultFail;
}

bool YAppSettingsApple::isCloudAvailable()
{
    YClassFactory* lookup = factory();
    return lookup && lookup->implementationCount(true, YCloudKeyValueStore::kClassName) > 0;
}

YResult YAppSettingsApple::setCloudEnabled(bool enabled)
{
    cloudEnabled_ = enabled;
    if (enabled && isCloudAvailable()) {
        if (cloudStore_) return kYResultOK;
        YSmartPtr<YCloudKeyValueStore> store =
            YCast<YCloudKeyValueStore>(factory()->sharedInstance(true, YCloudKeyValueStore::kClassName));
        if (!store) return kYResultOK;
        cloudStore_ = store;
        changeHandler_ = YMake<YAppSettingsAppleNotificationHandler>(this, store.get());
    } else if (!enabled && cloudStore_) {
        changeHandler_ = nullptr;
        cloudStore_ = nullptr;
    }
    return kYResultOK;
}

void YAppSettingsApple::mirrorKey(const YString* key)
{
    // The cloud's answer alone: reading through objectForKey would fall back to the cache and
    // keep a key that was deleted in the cloud.
    YSmartPtr<YObject> value =
        cloudEnabled_ && cloudStore_ ? cloudStore_->objectForKey(key) : objectForKey(key);
    YSmartPtr<YObject> stored = value ? YUserDefaultsFile::propertyListCopy(value) : nullptr;
    if (value && !stored) {
        warnRefusedValue(this, key);
        return;
    }
    YSmartPtr<YString> storedKey = YCast<YString>(key->copy());
    if (stored) {
        cache_->setObjectForKey(value, storedKey);
        if (defaults_) defaults_->setObjectForKey(stored, storedKey);
    } else {
        cache_->removeObjectForKey(key);
        if (defaults_) defaults_->removeObjectForKey(key);
    }
}
