#pragma once
// The pool of idle keep-alive connections, one shared instance. An entry is taken for a key
// when it has been idle less than 60 seconds; staler entries of that key are dropped on the way.
// There is no timer and no size limit: stale entries go when a later request walks over them.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionEntry.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"

class YHTTPConnectionManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kIdleLimit = 60.0;

    YHTTPConnectionManager();
    static void registerClass();
    static YObject* create();
    static YSmartPtr<YHTTPConnectionManager> sharedManager();

    void* cast(YClassName name) const override;

    // The oldest returned entry of the key idle less than the limit, removed from the pool; null
    // when there is none.
    YSmartPtr<YHTTPConnectionEntry> takeEntry(const YHostEndpoint* key);
    // The same among the entries that serve the route; entries of the key on other routes stay.
    YSmartPtr<YHTTPConnectionEntry> takeEntry(const YHostEndpoint* key, const YString* scheme,
                                              const YProxyInfo* proxy);
    // Marks the entry used now and appends it.
    void returnEntry(YHTTPConnectionEntry* entry);
    uint64_t entryCount() const;
    // Drops every entry (their connections close).
    void removeAllEntries();

private:
    YSmartPtr<YHTTPConnectionEntry> takeMatching(const YHostEndpoint* key, bool anyRoute, const YString* scheme,
                                                 const YProxyInfo* proxy);

    mutable YMutexInline mutex_;
    YSmartPtr<YMutableArray> entries_;
};
