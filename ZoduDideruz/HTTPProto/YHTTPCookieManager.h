#pragma once
// The process-wide store of cookies, one record per domain and path, in the order first stored.
// Cookies live as long as the process; nothing expires or is written out.
//
// A host finds the records whose domain, without its leading dot, is that host (ignoring case),
// so neither a look-alike domain nor a sub-domain's cookies reach it. A cookie stored for a
// domain and path that already has a record joins it: pairs of the same name are replaced, the
// others kept (a server setting a second cookie does not drop the first). Records handed out are
// never changed; a store puts a new record in the old one's place.

#include "ZoduDideruz/HTTPProto/YHTTPCookie.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"

class YHTTPCookieManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPCookieManager();
    static void registerClass();
    static YObject* create();
    // The class factory's shared instance.
    static YSmartPtr<YHTTPCookieManager> sharedManager();

    void* cast(YClassName name) const override;

    // The first record for the host with the path, else with the path's parents up to "/"; null
    // when none.
    YSmartPtr<YHTTPCookie> cookieForHostAndPath(const YString* host, const YString* path) const;
    void setCookie(const YHTTPCookie* cookie);
    YSmartPtr<YArray> cookies() const;

private:
    // The index of the first record for the host and exactly that path, or -1.
    int64_t indexForHostAndPath(const YString* host, const YString* path) const;

    mutable YMutexInline mutex_;
    YSmartPtr<YMutableArray> cookies_;
};
