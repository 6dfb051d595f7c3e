#pragma once
// The screen lock of an HVP session: what the agent last reported (locked, and whether it can
// tell), and a lock request made before any video runs, which waits for the main display's next
// frame and goes out then once the agent has said that locking is available. Until the agent
// reports again after a request, the state is unknown; while a request waits, the session shows
// the requested state and ignores the agent's reports of it. The session's mutex guards it.

#include "RizuDuvadudova/YString.h"

class HVRemoteConnectionHVPScreenLock {
public:
    bool isStateKnown() const { return available_; }
    bool isLocked() const { return locked_; }
    bool isRequestPending() const { return pending_; }
    // The message of the last request, or null.
    YString* message() const { return message_.get(); }

    // Takes a request and forgets the known state. With a video running the caller sends it at
    // once (true); otherwise it waits for the next frame and the requested state is shown (false).
    bool request(bool locked, const YString* message, bool videoRunning);
    // On a frame of the main display: true when a waiting request goes out now, with the state to send.
    bool takeRequestForFrame(bool* locked);
    // The agent's report: false while a request waits (only the availability is taken then),
    // true when the reported state is now the shown one.
    bool takeStatus(bool locked, bool available);

private:
    YSmartPtr<YString> message_;
    bool pending_ = false;
    bool available_ = true;
    bool locked_ = false;
};
