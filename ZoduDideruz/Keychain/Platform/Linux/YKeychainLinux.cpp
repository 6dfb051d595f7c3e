/*
 * Checks the dictionaries of a call and hands it to a worker: reads run as a lambda over the
 * worker's mirror of the items, writes go to it as a query with optional attributes. The check
 * stands before each hand-over, so a dictionary that fails it is answered with -5 and the worker
 * is not asked. The worker starts with the keychain and is stopped by its destructor.
 */
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxWorker.h"

const YClassName YKeychainLinux::kClassName = "YKeychainLinux";

namespace {

YObject* createYKeychainLinux()
{
    return new YKeychainLinux();
}

// -5 for anything the item table does not allow, or text UTF-8 cannot carry (the store keeps
// every attribute as UTF-8).
YResult checkedForStore(const YDictionary* dictionary)
{
    if (YKeychain::checkAttributes(dictionary) != kYResultOK) return kYResultInvalidArguments;
    YSmartPtr<YMutableArray> keys = dictionary->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        const YString* text = YCastPtr<YString>(dictionary->objectForKey(keys->objectAtIndex(i)).get());
        // A value that is not text casts to null and passes here, so only a string without a UTF-8
        // form is refused.
        if (text && !text->UTF8String()) return kYResultInvalidArguments;
    }
    return kYResultOK;
}

} // namespace

YKeychainLinux::YKeychainLinux() : worker_(YKeychainLinuxWorker::start(this)) {}

YKeychainLinux::~YKeychainLinux()
{
    worker_->stop(kQuitDrainSeconds);
}

void* YKeychainLinux::cast(YClassName name) const
{
    // Other names are left to the base class.
    if (name == kClassName) return self();
    return YKeychain::cast(name);
}

void YKeychainLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YKeychain::kClassName, createYKeychainLinux, 1);
}

void YKeychainLinux::setCallTimeout(double seconds)
{
    worker_->setCallTimeout(seconds);
}

bool YKeychainLinux::isIdle() const
{
    return worker_->isIdle();
}

bool YKeychainLinux::isReachable()
{
    return worker_->isReachable();
}

bool YKeychainLinux::isLoaded()
{
    return worker_->isLoaded();
}

YResult YKeychainLinux::copyAttributes(const YDictionary* query, YSmartPtr<YDictionary>* attributes)
{
    if (checkedForStore(query) != kYResultOK || !attributes) return kYResultInvalidArguments;
    // The lambda refers to this call's parameters, so it must not be kept or run once read has
    // returned.
    return worker_->read([&](const YKeychainLinuxMirror& mirror) { return mirror.copyAttributes(query, attributes); });
}

YResult YKeychainLinux::copyAllAttributes(const YDictionary* query, YSmartPtr<YArray>* items)
{
    // The mirror writes through the out pointer without testing it, so null is refused here.
    if (checkedForStore(query) != kYResultOK || !items) return kYResultInvalidArguments;
    return worker_->read([&](const YKeychainLinuxMirror& mirror) { return mirror.copyAllAttributes(query, items); });
}

YResult YKeychainLinux::copyData(const YDictionary* query, YSmartPtr<YData>* data)
{
    if (checkedForStore(query) != kYResultOK || !data) return kYResultInvalidArguments;
    return worker_->read([&](const YKeychainLinuxMirror& mirror) { return mirror.copyData(query, data); });
}

YResult YKeychainLinux::deleteItems(const YDictionary* query)
{
    if (checkedForStore(query) != kYResultOK) return kYResultInvalidArguments;
    // Null attributes are all that tells a deletion from the write of addOrUpdate.
    return worker_->write(query, nullptr);
}

YResult YKeychainLinux::addOrUpdate(const YDictionary* query, const YDictionary* attributes)
{
    // Both are checked before anything is queued, since a write from the main thread returns
    // before the store sees it.
    if (checkedForStore(query) != kYResultOK || checkedForStore(attributes) != kYResultOK)
        return kYResultInvalidArguments;
    return worker_->write(query, attributes);
}
