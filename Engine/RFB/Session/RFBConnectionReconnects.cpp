#include "Engine/RFB/Session/RFBConnectionReconnects.h"

bool RFBConnectionReconnects::beginAttempt()
{
    if (reconnecting_) {
        ++count_;
        return false;
    }
    reconnecting_ = true;
    return true;
}

void RFBConnectionReconnects::finish()
{
    count_ = 0;
    backOff_.restart(1.0);
    reconnecting_ = false;
    justFinished_ = true;
}
