/*
 * Does rectangle arithmetic in 64-bit integers without letting an edge wrap around. Union,
 * intersection and hit testing take their far edges from right() and bottom(), which clamp at the
 * limits, and turn edges back into sizes with a clamping subtraction. Point mapping goes a
 * separate way, one axis at a time.
 */
#include "RizuDuvadudova/YIntRect.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    return b > 0 ? kMax : kMin;
}

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Overflow goes upward only for a negative b: 0 - kMin gives kMax.
    return b < 0 ? kMax : kMin;
}

int64_t right(YIntRect r) {
    return saturatingAdd(r.x, r.width);
}
int64_t bottom(YIntRect r) {
    return saturatingAdd(r.y, r.height);
}

// One axis of the mapping, in 128 bits so that large coordinates cannot overflow on the way.
int64_t mapAxis(int64_t value, int64_t sourceOrigin, int64_t sourceExtent, int64_t destinationOrigin,
                int64_t destinationExtent) {
    __int128 n = (static_cast<__int128>(value) - sourceOrigin) * destinationExtent;
    __int128 half = sourceExtent / 2;
    // Division truncates toward zero, so half the extent is first added away from zero: n = 15
    // over 10 gives (15 + 5) / 10 = 2.
    __int128 offset = n >= 0 ? (n + half) / sourceExtent : (n - half) / sourceExtent;
    return static_cast<int64_t>(destinationOrigin + offset);
}

} // namespace

YIntRect YMakeIntRectFromCorners(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return YIntRect{x1, y1, saturatingSub(x2, x1), saturatingSub(y2, y1)};
}

YIntRect YIntRectUnion(YIntRect a, YIntRect b) {
    int64_t x = std::min(a.x, b.x);
    int64_t y = std::min(a.y, b.y);
    return YIntRect{x, y, saturatingSub(std::max(right(a), right(b)), x),
                    saturatingSub(std::max(bottom(a), bottom(b)), y)};
}

YIntRect YIntRectIntersection(YIntRect a, YIntRect b) {
    int64_t left = std::max(a.x, b.x);
    int64_t top = std::max(a.y, b.y);
    int64_t rightEdge = std::min(right(a), right(b));
    int64_t bottomEdge = std::min(bottom(a), bottom(b));
    // Tested before subtracting, so separate rectangles never yield a negative size.
    if (left < rightEdge && top < bottomEdge)
        return YIntRect{left, top, saturatingSub(rightEdge, left), saturatingSub(bottomEdge, top)};
    return YIntRect{};
}

bool YIntRectsIntersect(YIntRect a, YIntRect b) {
    return a.x < right(b) && b.x < right(a) && a.y < bottom(b) && b.y < bottom(a);
}

bool YIntPointInRect(int64_t x, int64_t y, YIntRect rect) {
    return x >= rect.x && x < right(rect) && y >= rect.y && y < bottom(rect);
}

YIntPoint YMapIntPointBetweenRects(int64_t x, int64_t y, YIntRect destination, YIntRect source) {
    // mapAxis divides by these extents; one empty axis sends both coordinates to the origin.
    if (source.width == 0 || source.height == 0) return destination.origin();
    return YIntPoint{mapAxis(x, source.x, source.width, destination.x, destination.width),
                     mapAxis(y, source.y, source.height, destination.y, destination.height)};
}
