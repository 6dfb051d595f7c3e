#pragma once
// Tells its listeners when the network path to a watched host becomes reachable or unreachable,
// on the main thread, only when the answer changes (nothing is reported for the answer found at
// the start). A class-factory service: the platform back end registers under
// "YNetworkReachability".

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YNetworkReachability : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new instance of the registered back end; null when there is none.
    static YSmartPtr<YNetworkReachability> create();

    void* cast(YClassName name) const override;

    // Starts watching the host (a numeric address or a name): 0, or -1 when it cannot be watched.
    // Main thread.
    virtual YResult watchHost(const YString* host) = 0;
    // Ends the watch; nothing is reported afterwards.
    virtual void stop() = 0;
    // The last answer.
    virtual bool isReachable() const = 0;

    // The new answer; handlers run in the order added.
    YCallback<bool> onReachabilityChanged;

protected:
    YNetworkReachability() = default;
};
