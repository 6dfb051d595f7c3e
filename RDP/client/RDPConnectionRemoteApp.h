#pragma once
// The RemoteApp state of an RDP session: the stack's window side (made anew on the settings of
// each attempt), the window records, made on first use and kept for the session, the local work
// area the user interface gave for the client's system parameters, a failed launch's result, which
// ends the session, and the test's observer of the events sent. The session's mutex guards this.

#include "RDP/client/RDPRailWindows.h"
#include "RDP/update/RdpRail.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <functional>

class RDPConnectionRemoteApp {
public:
    using OrderObserver = std::function<void(uint16_t eventType, const void* record)>;

    // The session's result for a failed launch result: not allowed -3100, file not found -3102,
    // failed -3104, session locked -3103, any other -1.
    static YResult execResultCode(uint16_t execResult);

    rdpRail& rail() { return rail_; }
    const YSmartPtr<RDPRailWindows>& windows() const { return windows_; }
    void setWindows(YSmartPtr<RDPRailWindows> windows) { windows_ = std::move(windows); }

    void setWorkArea(YIntRect rect) { workArea_ = rect; }
    const YIntRect& workArea() const { return workArea_; }

    // A launch came back with that result; one that failed marks the session's end.
    void takeExecResult(uint16_t execResult);
    // The failed launch's result, 0 without one.
    YResult failure() const { return failed_ ? result_ : 0; }
    // A new attempt starts without the mark.
    void resetFailure();

    void setOrderObserver(OrderObserver observer) { orderObserver_ = std::move(observer); }
    const OrderObserver& orderObserver() const { return orderObserver_; }

private:
    rdpRail rail_;
    YSmartPtr<RDPRailWindows> windows_;
    YIntRect workArea_;
    bool failed_ = false;
    YResult result_ = 0;
    OrderObserver orderObserver_;
};
