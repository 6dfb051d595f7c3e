#pragma once
// The run loop's host lookup over the socket address resolver: registered under
// "YRunLoopHostLookup" by this module, so that YRunLoop::resolveHost reaches the resolver
// without the library core naming it.

#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRunLoopHostLookup.h"

class YSocketRunLoopHostLookup : public YRunLoopHostLookup {
    Y_DECLARE_CLASS_NAME()
public:
    YSocketRunLoopHostLookup();
    ~YSocketRunLoopHostLookup() override;
    static YObject* create();
    static void registerClass();

    void* cast(YClassName name) const override;

    void resolveAsync(const YString* host, Listener* listener) override;
    void cancel() override;

private:
    void answered(YSocketAddressResolver* resolver, YString* host, YArray* addresses);
    void releaseListener();

    YMutexInline mutex_;
    YSmartPtr<YSocketAddressResolver> resolver_;
    YSmartPtr<Listener> listener_;
    bool listenerRetained_ = false;
    bool cancelled_ = false;
};
