#include "RizuDuvadudova/YIntPoint.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero without the undefined conversion of values beyond the range.
int64_t truncateToInt64(double v) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (std::isnan(v)) return 0;
    if (v >= kTwo63) return std::numeric_limits<int64_t>::max();
    if (v < -kTwo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

} // namespace

YIntPoint YIntPointFromPoint(YPoint point) {
    return YIntPoint{truncateToInt64(point.x), truncateToInt64(point.y)};
}
