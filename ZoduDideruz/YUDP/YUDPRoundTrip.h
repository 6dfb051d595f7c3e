#pragma once
// The YUDP sender's round-trip estimate: a smoothed round-trip time and its variation from the
// samples its acknowledgements give (gains 1/8 and 1/4), the retransmission time-out made of
// them, and the retransmission interval that follows it. Times are seconds. Not locked: the
// sender's mutex guards it.

#include <cstdint>

class YUDPRoundTrip {
public:
    // Takes a sample (ignored unless above 0); the retransmission interval that follows from
    // it given the current one: twice the time-out when that is larger, else 1 second.
    double sample(double roundTrip, double currentInterval);

    double smoothed() const { return smoothed_; }
    double variation() const { return variation_; }
    double timeout() const { return timeout_; }
    // The smoothed time in whole microseconds, 0 before the first sample.
    int64_t smoothedMicroseconds() const;
    // Bytes per second for a window, 0 before the first sample.
    int64_t rateForWindow(int64_t window) const;

private:
    double smoothed_ = 0;
    double variation_ = 0;
    double timeout_ = 0;
};
