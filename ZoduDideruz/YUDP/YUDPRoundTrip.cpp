/*
 * Turns round-trip samples into a time-out and a retransmission interval by exponential smoothing.
 */
#include "ZoduDideruz/YUDP/YUDPRoundTrip.h"

#include <cmath>

namespace {

constexpr double kYUDPRoundTripAlpha = 0.125;
constexpr double kYUDPRoundTripBeta = 0.25;

} // namespace

double YUDPRoundTrip::sample(double roundTrip, double currentInterval)
{
    // Written as a negation so that a NaN sample is ignored too.
    if (!(roundTrip > 0)) return currentInterval;
    if (smoothed_ == 0) {
        smoothed_ = roundTrip;
        variation_ = roundTrip / 2;
    } else {
        // Uses the smoothed time from before this sample, so it has to run before the next line
        // changes it.
        variation_ = (1 - kYUDPRoundTripBeta) * variation_ + kYUDPRoundTripBeta * std::fabs(smoothed_ - roundTrip);
        smoothed_ = (1 - kYUDPRoundTripAlpha) * smoothed_ + kYUDPRoundTripAlpha * roundTrip;
    }
    timeout_ = smoothed_ + 4 * variation_;
    return 2 * timeout_ > currentInterval ? 2 * timeout_ : 1.0;
}

int64_t YUDPRoundTrip::smoothedMicroseconds() const
{
    return timeout_ == 0 ? 0 : int64_t(smoothed_ * 1000000.0);
}

int64_t YUDPRoundTrip::rateForWindow(int64_t window) const
{
    return timeout_ == 0 || smoothed_ <= 0 ? 0 : int64_t(double(window) / smoothed_);
}
