#pragma once
// The readiness wait under every wait of the layer: poll() on read descriptors until one is
// readable or the time is up, resumed after signals with the time that is left.

#include "RDP/portability/WinTypes.h"
#include "RizuDuvadudova/YDeadline.h"

#include <cstddef>
#include <cstdint>

namespace wpl {

// The deadline of a wait of the given milliseconds; INFINITE (0xFFFFFFFF) never passes.
inline YDeadline waitDeadline(DWORD milliseconds)
{
    return milliseconds == 0xFFFFFFFF ? YDeadline::never() : YDeadline::afterMilliseconds(milliseconds);
}

inline constexpr int kPollTimedOut = -1;
inline constexpr int kPollFailed = -2;
// As many descriptors as one wait of the layer takes at most (a wait for several objects).
inline constexpr size_t kPollMaximum = 64;

// The lowest index whose descriptor is readable, kPollTimedOut or kPollFailed (also for more than
// kPollMaximum descriptors).
int pollReadable(const int* descriptors, size_t count, const YDeadline& deadline);

} // namespace wpl
