#include "Engine/RFB/Session/RFBConnectionScreenLock.h"

void RFBConnectionScreenLock::keepForReconnect()
{
    pending_ = true;
    wanted_ = locked_;
}

RFBConnectionScreenLock::Request RFBConnectionScreenLock::request(bool locked, const YString* message, bool running)
{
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
