#include "Engine/RFB/Session/RFBConnectionScreenLock.h"

void RFBConnectionScreenLock::keepForReconnect()
{
    pending_ = true;
    wanted_ = locked_;
}

RFBConnectionScreenLock::Request RFBConnectionScreenLock::request(bool locked, const YString* message, bool running)
{
    // Before the session runs, a request that waits is what the user asked last: a second one
    // that asks the same waits with it, and one that asks for the shown state again withdraws it.
    if (!running && pending_) {
        if (locked == wanted_) return Request::AlreadyThere;
        if (locked == locked_) {
            pending_ = false;
            return Request::AlreadyThere;
        }
    }
    if (locked == locked_) return Request::AlreadyThere;
    message_ = message ? YSmartPtr<YString>(const_cast<YString*>(message)) : nullptr;
    if (running) {
        pending_ = false;
        received_ = false;
        locked_ = locked;
        return Request::SendNow;
    }
    pending_ = true;
    wanted_ = locked;
    return Request::Delayed;
}

bool RFBConnectionScreenLock::takeServerState(bool locked, bool* resend)
{
    if (pending_ && locked != wanted_) {
        pending_ = false;
        received_ = false;
        locked_ = wanted_;
        *resend = wanted_;
        return false;
    }
    pending_ = false;
    received_ = true;
    locked_ = locked;
    return true;
}
