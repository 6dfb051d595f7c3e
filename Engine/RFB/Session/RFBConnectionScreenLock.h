#pragma once
// The screen lock of a VNC session with an Apple server: the state the server last reported
// (and whether it has reported since the last request or connect), and a lock asked for before
// the session runs, which waits for the server's first report and goes out then only when that
// differs. While a request waits, the session shows the state it had. The session's mutex
// guards it.

#include "RizuDuvadudova/YString.h"

class RFBConnectionScreenLock {
public:
    enum class Request { AlreadyThere, SendNow, Delayed };

    bool isStateKnown() const { return received_; }
    bool isLocked() const { return locked_; }
    // The message of the last request that changed the state, or null.
    YString* message() const { return message_.get(); }

    // A new connection or a session selection: the server has not reported yet.
    void forgetState() { received_ = false; }
    // A new connection after a drop asks again for the lock the old one had.
    void keepForReconnect();
    // The user's request: nothing when the state is already the asked one; with the session
    // running it is taken as the shown state and sent now; otherwise it waits for the server.
    Request request(bool locked, const YString* message, bool running);
    // The server's report. True when it is now the shown state (to be told to the listeners);
    // false when a waiting request differs from it and must be sent now (`*resend`).
    bool takeServerState(bool locked, bool* resend);

private:
    YSmartPtr<YString> message_;
    bool received_ = false;
    bool locked_ = false;
    bool pending_ = false;
    bool wanted_ = false;
};
