#pragma once
// A point in signed 64-bit coordinates.

#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

struct YIntPoint {
    int64_t x = 0;
    int64_t y = 0;

    bool operator==(const YIntPoint&) const = default;
};

inline constexpr YIntPoint YMakeIntPoint(int64_t x, int64_t y) {
    return YIntPoint{x, y};
}

// Each coordinate truncated toward zero; values beyond the 64-bit range saturate, NaN gives 0.
YIntPoint YIntPointFromPoint(YPoint point);

// The tag a boxed integer point carries.
inline constexpr const char* YIntPointTypeEncoding() {
    return "{YIntPoint=LL}";
}
