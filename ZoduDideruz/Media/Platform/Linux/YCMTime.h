#pragma once
// The platform's media time: a value over a timescale (value / timescale seconds), with flags
// (1: valid) and an epoch.

#include <cstdint>

struct YCMTime {
    static constexpr uint32_t kValid = 1;

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    bool isValid() const { return (flags & kValid) != 0; }
    static YCMTime invalid() { return YCMTime{}; }
};
