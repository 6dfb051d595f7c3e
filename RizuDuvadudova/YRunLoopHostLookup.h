#pragma once
// One host-name lookup on behalf of a run loop. The library core cannot name the network
// layer's resolver, so the network module registers an implementation in the class factory
// under "YRunLoopHostLookup", and YRunLoop::resolveHost makes one per lookup.

#include "RizuDuvadudova/YObject.h"

class YArray;
class YString;
template <class... Args> class YSelectorMethod;

class YRunLoopHostLookup : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Hears (this lookup, the host, the addresses found or null) on the lookup's worker thread.
    using Listener = YSelectorMethod<YRunLoopHostLookup*, YString*, YArray*>;

    void* cast(YClassName name) const override;

    // Starts the one lookup of this object and returns. The listener's target is kept alive
    // until it has been told (or the lookup is destroyed unanswered).
    virtual void resolveAsync(const YString* host, Listener* listener) = 0;
    // The listener is not told after this returns, unless the answer was already on its way.
    virtual void cancel() = 0;

    // A new lookup from the class factory; null when none is registered.
    static YSmartPtr<YRunLoopHostLookup> create();

protected:
    YRunLoopHostLookup() = default;
};
