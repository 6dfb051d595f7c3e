/*
 * Holds the wanted scale apart from the scheduled one, which is a copy taken by schedule().
 */
#include "Engine/RFB/Session/RFBConnectionServerScale.h"

#include <algorithm>

void RFBConnectionServerScale::want(double scale)
{
    wanted_ = std::min(scale, 1.0);
}

void RFBConnectionServerScale::schedule()
{
    pending_ = true;
    pendingScale_ = wanted_;
}

void RFBConnectionServerScale::forgetPending()
{
    pending_ = false;
    pendingScale_ = 1.0;
}
