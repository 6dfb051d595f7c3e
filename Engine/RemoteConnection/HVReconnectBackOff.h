#pragma once
// How long a session waits before each attempt to connect again: the first wait, doubled after
// every attempt up to a ceiling, and a new first wait once a connection came up again. Each
// protocol passes its own limits; the session's lock guards it.

class HVReconnectBackOff {
public:
    HVReconnectBackOff(double first, double maximum) : next_(first), maximum_(maximum) {}

    // The wait before the next attempt.
    double next() const { return next_; }
    // The wait before this attempt; the one after it is twice as long, at most the ceiling.
    double take();
    // After a connection came up again: the next series starts with this wait.
    void restart(double first) { next_ = first; }

private:
    double next_;
    double maximum_;
};
