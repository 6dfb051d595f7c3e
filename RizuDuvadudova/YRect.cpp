/*
 * Rectangle arithmetic that works on far edges, computed as origin plus size, and a truncation
 * that passes each value through a 32-bit integer. The functions keep no state and do not
 * normalize negative sizes.
 */
#include "RizuDuvadudova/YRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncation toward zero through a signed 32-bit integer, saturating instead of the undefined
// conversion of values beyond the range.
double truncateThroughInt32(double v) {
    constexpr double kTwo31 = 2147483648.0;
    // Must come first: NaN fails both range comparisons and would reach the cast.
    if (std::isnan(v)) return 0;
    if (v >= kTwo31) return std::numeric_limits<int32_t>::max();
    // Strict, unlike the upper test, because -2147483648 itself fits in an int32_t while
    // 2147483648 does not.
    if (v < -kTwo31) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

YRect YMakeTruncatedRect(double x, double y, double width, double height) {
    return YRect{truncateThroughInt32(x), truncateThroughInt32(y), truncateThroughInt32(width),
                 truncateThroughInt32(height)};
}

YRect YTruncateRect(YRect rect) {
    return YMakeTruncatedRect(rect.x, rect.y, rect.width, rect.height);
}

// A rectangle of zero size still counts, so its origin can stretch the result.
YRect YRectUnion(YRect a, YRect b) {
    double x = std::min(a.x, b.x);
    double y = std::min(a.y, b.y);
    double right = std::max(a.x + a.width, b.x + b.width);
    double bottom = std::max(a.y + a.height, b.y + b.height);
    return YRect{x, y, right - x, bottom - y};
}

bool YRectsIntersect(YRect a, YRect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool YPointInRect(YPoint point, YRect rect) {
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

// Exact comparison without tolerance; 0.0 and -0.0 count as equal.
bool YEqualRects(YRect a, YRect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
