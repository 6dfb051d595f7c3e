#pragma once
// A rectangle in signed 64-bit coordinates: origin (x, y) and size (width, height).
//
// Far edges (x + width, y + height) saturate at the 64-bit limits instead of overflowing.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>

struct YIntRect {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    constexpr YIntPoint origin() const { return YIntPoint{x, y}; }
    constexpr YIntSize size() const { return YIntSize{width, height}; }

    bool operator==(const YIntRect&) const = default;
};

inline constexpr YIntRect YMakeIntRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    return YIntRect{x, y, width, height};
}

// Origin (x1, y1), size (x2 - x1, y2 - y1).
YIntRect YMakeIntRectFromCorners(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

// From the smaller x and y to the larger far edge, per axis.
YIntRect YIntRectUnion(YIntRect a, YIntRect b);
// The overlap, or the all-zero rectangle when there is none (also for touching rectangles).
YIntRect YIntRectIntersection(YIntRect a, YIntRect b);
bool YIntRectsIntersect(YIntRect a, YIntRect b);
// Half-open: x0 <= x < x0 + width and y0 <= y < y0 + height.
bool YIntPointInRect(int64_t x, int64_t y, YIntRect rect);

// Maps the point (x, y) of the source rectangle onto the destination rectangle, rounding to the
// nearest integer with halves away from zero; an empty source maps everything to the
// destination origin.
YIntPoint YMapIntPointBetweenRects(int64_t x, int64_t y, YIntRect destination, YIntRect source);

// The tag a boxed integer rectangle carries.
inline constexpr const char* YIntRectTypeEncoding() {
    return "{YIntRect=LLLL}";
}
