#pragma once
// A location and a length; a search that finds nothing answers {YNotFound, 0}.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

struct YRange {
    uint64_t location = 0;
    uint64_t length = 0;

    bool operator==(const YRange&) const = default;
};

inline constexpr YRange YMakeRange(uint64_t location, uint64_t length) { return YRange{location, length}; }
inline constexpr uint64_t YMaxRange(YRange r) { return r.location + r.length; }
