#include "Engine/HVP/Session/HVRemoteConnectionHVPScreenLock.h"

bool HVRemoteConnectionHVPScreenLock::request(bool locked, const YString* message, bool videoRunning)
{
    message_ = const_cast<YString*>(message);
    available_ = false;
    if (videoRunning) return true;
    pending_ = true;
    locked_ = locked;
    return false;
}

bool HVRemoteConnectionHVPScreenLock::takeRequestForFrame(bool* locked)
{
    if (!pending_ || !available_) return false;
    pending_ = false;
    *locked = locked_;
    return true;
}

bool HVRemoteConnectionHVPScreenLock::takeStatus(bool locked, bool available)
{
    available_ = available;
    if (pending_) return false;
    locked_ = locked;
    return true;
}
