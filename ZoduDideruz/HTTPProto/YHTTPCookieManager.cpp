/*
 * Keeps cookie records in one array, at most one for each domain and path, and finds the record
 * for a request by trying its path and then the parents of that path. Storing and looking up share
 * indexForHostAndPath and run under mutex_. What setCookie stores is a copy, so the caller may go
 * on changing its own record.
 */
#include "ZoduDideruz/HTTPProto/YHTTPCookieManager.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

const YClassName YHTTPCookieManager::kClassName = "YHTTPCookieManager";

namespace {

// A record without a path counts as one for "/", the path every lookup comes to last.
YSmartPtr<YString> pathOf(const YHTTPCookie* cookie)
{
    YSmartPtr<YString> path = cookie->path();
    return path ? path : YStr("/");
}

bool domainIsHost(const YString* domain, const YString* host)
{
    if (!domain || !host) return false;
    YSmartPtr<YString> bare = domain->hasPrefix(YStr(".")) ? domain->substringFromIndex(1)
                                                            : YSmartPtr<YString>(const_cast<YString*>(domain));
    return bare->compareWithOptions(host, kYStringCaseInsensitive) == 0;
}

} // namespace

YHTTPCookieManager::YHTTPCookieManager() : cookies_(YMutableArray::array()) {}

void YHTTPCookieManager::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &create);
}

YObject* YHTTPCookieManager::create()
{
    return new YHTTPCookieManager;
}

YSmartPtr<YHTTPCookieManager> YHTTPCookieManager::sharedManager()
{
    return YCast<YHTTPCookieManager>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName).get());
}

void* YHTTPCookieManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int64_t YHTTPCookieManager::indexForHostAndPath(const YString* host, const YString* path) const
{
    // Takes no lock itself: the caller must hold mutex_, and the index is good only while it does.
    for (uint64_t i = 0; i < cookies_->count(); ++i) {
        YSmartPtr<YHTTPCookie> cookie = cookies_->objectAtIndexAs<YHTTPCookie>(i);
        if (domainIsHost(cookie->domain(), host) && pathOf(cookie)->isEqualToString(path)) return int64_t(i);
    }
    return -1;
}

YSmartPtr<YHTTPCookie> YHTTPCookieManager::cookieForHostAndPath(const YString* host, const YString* path) const
{
    if (!host || !path) return nullptr;
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YString> current = const_cast<YString*>(path);
    // For "/a/b" the tries are "/a/b", "/a" and "/", so the deepest stored path wins.
    for (;;) {
        const int64_t index = indexForHostAndPath(host, current);
        if (index >= 0) return cookies_->objectAtIndexAs<YHTTPCookie>(uint64_t(index));
        if (current->isEqualToString(YStr("/"))) return nullptr;
        YSmartPtr<YString> parent = current->stringByDeletingLastPathComponent();
        // An empty parent of an absolute path is read as the root, which still has to be tried.
        if (parent->length() == 0 && current->hasPrefix(YStr("/"))) parent = YStr("/");
        // A relative path runs out here, and a parent equal to its child would loop forever.
        if (parent->isEqualToString(current) || parent->length() == 0) return nullptr;
        current = parent;
    }
}

void YHTTPCookieManager::setCookie(const YHTTPCookie* cookie)
{
    // Lookups go by domain, so a record without one could not be found again.
    if (!cookie || !cookie->domain()) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YString> bare = cookie->domain()->hasPrefix(YStr("."))
                                  ? cookie->domain()->substringFromIndex(1)
                                  : YSmartPtr<YString>(cookie->domain());
    const int64_t index = indexForHostAndPath(bare, pathOf(cookie));
    if (index < 0) {
        cookies_->addObject(cookie->copyCookie());
        return;
    }
    // The new record wins and the old one only fills gaps: stored a=1, b=2 and new b=3, c=4 give
    // a=1, b=3, c=4 with the new attributes. The merge is built in a fresh copy that then takes
    // the old one's place, so the old record is not altered.
    YSmartPtr<YHTTPCookie> merged = cookie->copyCookie();
    YSmartPtr<YHTTPCookie> old = cookies_->objectAtIndexAs<YHTTPCookie>(uint64_t(index));
    YDictionaryIterator names(old->values());
    while (YSmartPtr<YString> name = names.nextAs<YString>()) {
        if (!merged->values()->objectForKey(name)) merged->setValueForName(name, old->values()->stringForKey(name));
    }
    cookies_->replaceObjectAtIndex(uint64_t(index), merged);
}

YSmartPtr<YArray> YHTTPCookieManager::cookies() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The caller gets an array of its own, which it can walk without the lock while the store
    // changes.
    return YArray::arrayWithArray(cookies_);
}
