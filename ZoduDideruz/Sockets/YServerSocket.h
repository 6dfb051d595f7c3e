#pragma once
// A socket that can listen and accept: blocking with a time limit, or driven by a run loop, where
// one armed accept takes one connection and reports once to its completion.

#include "ZoduDideruz/Sockets/YSocket.h"

class YServerSocket : public YSocket {
    Y_DECLARE_CLASS_NAME()
public:
    // Called as (listening socket, result, accepted socket or null) on the run loop's thread,
    // with the listener's mutex held, so it may arm the next accept at once.
    using AcceptCompletion = YSelectorMethod<YServerSocket*, YResult, YSocket*>;

    void* cast(YClassName name) const override;

    virtual YResult listen(int32_t backlog) = 0;
    // One accept without waiting; the new socket goes into the slot (replacing what was there).
    // Nothing pending gives -1, a closed listener -120.
    virtual YResult accept(YSmartPtr<YSocket>* inOutSocket) = 0;
    // Waits for a connection at most `timeout` seconds (-2 when none came), then accepts it.
    virtual YResult acceptWithTimeout(YSmartPtr<YSocket>* inOutSocket, double timeout);
    // Arms one accept (null name: "YServerSocket accept"); while one is armed, further calls
    // change nothing. 0, or the run loop's failure to watch.
    virtual YResult acceptAsync(YRunLoop* runLoop, AcceptCompletion* completion, const char* name);
    virtual void cancelAcceptAsync();
    bool isAcceptRegistered() const;

protected:
    YServerSocket() = default;

private:
    void onAcceptEvent(YObject* source, int32_t events);

    bool acceptRegistered_ = false;
    YSmartPtr<YRunLoop> acceptLoop_;
    YSmartPtr<AcceptCompletion> acceptCompletion_;
};
