#pragma once
// The pausable, rate-scaled microsecond clock of a recording and of its playback. Its value is
// the paused value while paused, else base value + (now - base time) * numerator / denominator
// in 64-bit integers, the division truncating toward zero. Times are the library's monotonic
// microseconds; the owner passes them in and guards the clock with its own lock.

#include <cstdint>

struct HVPClock {
    bool started = false;
    int64_t baseValue = 0;
    int32_t numerator = 1;
    int32_t denominator = 1;
    bool paused = false;
    int64_t pausedValue = 0;
    int64_t baseTime = 0;

    int64_t value(int64_t now) const
    {
        if (paused) return pausedValue;
        return baseValue + (now - baseTime) * numerator / denominator;
    }
    // Runs from `from` on at `now`.
    void restart(int64_t from, int64_t now)
    {
        started = true;
        baseValue = from;
        baseTime = now;
    }
    // Freezes the value, unless already frozen.
    void pause(int64_t now)
    {
        if (paused) return;
        pausedValue = value(now);
        paused = true;
    }
    // Continues from the frozen value, when frozen.
    void resume(int64_t now)
    {
        if (!paused) return;
        restart(pausedValue, now);
        paused = false;
    }
    // The time run so far counts at the old rate, what follows at the new one.
    void setRate(int32_t newNumerator, int32_t newDenominator, int64_t now)
    {
        baseValue += (now - baseTime) * numerator / denominator;
        baseTime = now;
        numerator = newNumerator;
        denominator = newDenominator > 0 ? newDenominator : 1;
    }
};
