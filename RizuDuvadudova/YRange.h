#pragma once
// A location and a length; a search that finds nothing answers {YNotFound, 0}.

#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

struct YRange {
    uint64_t location = 0;
    uint64_t length = 0;

    bool operator==(const YRange&) const = default;
};

inline constexpr YRange YMakeRange(uint64_t location, uint64_t length) {
    return YRange{location, length};
}
inline constexpr uint64_t YMaxRange(YRange r) {
    return r.location + r.length;
}

// The tag a boxed range carries.
inline constexpr const char* YRangeTypeEncoding() {
    return "{YRange=LL}";
}

// The overlap of two ranges; (0, 0) when they do not overlap, also when they only touch.
inline constexpr YRange YIntersectionRange(YRange a, YRange b) {
    uint64_t start = a.location > b.location ? a.location : b.location;
    uint64_t endA = YMaxRange(a);
    uint64_t endB = YMaxRange(b);
    uint64_t end = endA < endB ? endA : endB;
    if (end > start) return YRange{start, end - start};
    return YRange{0, 0};
}

// From the smaller location to the larger end, including any gap between the two.
inline constexpr YRange YUnionRange(YRange a, YRange b) {
    uint64_t start = a.location < b.location ? a.location : b.location;
    uint64_t endA = YMaxRange(a);
    uint64_t endB = YMaxRange(b);
    uint64_t end = endA > endB ? endA : endB;
    return YRange{start, end - start};
}

// Half-open: the range's end itself is outside.
inline constexpr bool YLocationInRange(uint64_t location, YRange range) {
    return location >= range.location && location < YMaxRange(range);
}
