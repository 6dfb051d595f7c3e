#include "Engine/HVP/Session/HVRemoteConnectionHVPReconnects.h"

YSmartPtr<YString> HVRemoteConnectionHVPReconnects::errorText() const
{
    if (!errorDetail_) return nullptr;
    if (YSmartPtr<YString> text = YCast<YString>(errorDetail_.get())) return text;
    return errorDetail_->description();
}

void HVRemoteConnectionHVPReconnects::begin()
{
    ++count_;
    reconnecting_ = true;
}

void HVRemoteConnectionHVPReconnects::finish()
{
    reconnecting_ = false;
    count_ = 0;
}

bool HVRemoteConnectionHVPReconnects::takeErrorReport()
{
    if (errorReported_) return false;
    errorReported_ = true;
    return true;
}

bool HVRemoteConnectionHVPReconnects::deferWhilePaused(YResult code)
{
    if (!paused_) return false;
    hasPending_ = true;
    pending_ = code;
    return true;
}

bool HVRemoteConnectionHVPReconnects::resume(bool* hasPending, YResult* pending)
{
    *hasPending = false;
    if (!paused_) return false;
    paused_ = false;
    if (hasPending_) {
        hasPending_ = false;
        *hasPending = true;
        *pending = pending_;
    }
    return true;
}
