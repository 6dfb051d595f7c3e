#include "Engine/RemoteConnection/HVReconnectBackOff.h"

#include <algorithm>

double HVReconnectBackOff::take()
{
    const double wait = next_;
    next_ = std::min(next_ * 2, maximum_);
    return wait;
}
