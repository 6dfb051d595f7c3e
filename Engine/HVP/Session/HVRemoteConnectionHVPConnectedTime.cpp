/*
 * Keeps a start stamp and a running total; a zero stamp means idle, so a repeated stop adds
 * nothing.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPConnectedTime.h"

#include "RizuDuvadudova/YTime.h"

void HVRemoteConnectionHVPConnectedTime::start()
{
    startMicroseconds_ = int64_t(YMonotonicMicroseconds());
}

void HVRemoteConnectionHVPConnectedTime::stop()
{
    if (startMicroseconds_ <= 0) return;
    totalMicroseconds_ += int64_t(YMonotonicMicroseconds()) - startMicroseconds_;
    startMicroseconds_ = 0;
}
