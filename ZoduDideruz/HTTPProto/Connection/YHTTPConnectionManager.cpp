#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName YHTTPConnectionManager::kClassName = "YHTTPConnectionManager";

YHTTPConnectionManager::YHTTPConnectionManager() : entries_(YMutableArray::array()) {}

void YHTTPConnectionManager::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &create);
}

YObject* YHTTPConnectionManager::create()
{
    return new YHTTPConnectionManager;
}

YSmartPtr<YHTTPConnectionManager> YHTTPConnectionManager::sharedManager()
{
    return YCast<YHTTPConnectionManager>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName).get());
}

void* YHTTPConnectionManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YHTTPConnectionEntry> YHTTPConnectionManager::takeEntry(const YHostEndpoint* key)
{
    return takeMatching(key, true, nullptr, nullptr);
}

YSmartPtr<YHTTPConnectionEntry> YHTTPConnectionManager::takeEntry(const YHostEndpoint* key, const YString* scheme,
                                                                  const YProxyInfo* proxy)
{
    return takeMatching(key, false, scheme, proxy);
}

YSmartPtr<YHTTPConnectionEntry> YHTTPConnectionManager::takeMatching(const YHostEndpoint* key, bool anyRoute,
                                                                     const YString* scheme, const YProxyInfo* proxy)
{
    const double now = static_cast<double>(YMonotonicMicroseconds()) / 1e6;
    // Dropped entries close their connections after the mutex is released.
    YSmartPtr<YMutableArray> dropped = YMutableArray::array();
    std::lock_guard<YMutexInline> lock(mutex_);
    uint64_t index = 0;
    while (index < entries_->count()) {
        YSmartPtr<YHTTPConnectionEntry> entry = entries_->objectAtIndexAs<YHTTPConnectionEntry>(index);
        if (!YObject::equalObjects(entry->key(), key) || (!anyRoute && !entry->servesRoute(scheme, proxy))) {
            ++index;
            continue;
        }
        entries_->removeObjectAtIndex(index);
        if (now - entry->lastUse() < kIdleLimit) return entry;
        dropped->addObject(entry);
    }
    return nullptr;
}

void YHTTPConnectionManager::returnEntry(YHTTPConnectionEntry* entry)
{
    if (!entry) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    entry->touch();
    entries_->addObject(entry);
}

uint64_t YHTTPConnectionManager::entryCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return entries_->count();
}

void YHTTPConnectionManager::removeAllEntries()
{
    YSmartPtr<YMutableArray> dropped;
    std::lock_guard<YMutexInline> lock(mutex_);
    dropped = entries_;
    entries_ = YMutableArray::array();
}
