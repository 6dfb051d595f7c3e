#pragma once
// A rectangle in double coordinates: origin (x, y) and size (width, height).

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YSize.h"

struct YRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr YPoint origin() const { return YPoint{x, y}; }
    constexpr YSize size() const { return YSize{width, height}; }
};

inline constexpr YRect YMakeRect(double x, double y, double width, double height) {
    return YRect{x, y, width, height};
}

// Each of the four values truncated toward zero through a signed 32-bit integer (values beyond
// that range saturate, NaN gives 0).
YRect YMakeTruncatedRect(double x, double y, double width, double height);
YRect YTruncateRect(YRect rect);

// From the smaller x and y to the larger far edge, per axis.
YRect YRectUnion(YRect a, YRect b);
// True when the interiors overlap; rectangles that only touch do not intersect.
bool YRectsIntersect(YRect a, YRect b);
// Half-open: x0 <= x < x0 + width and y0 <= y < y0 + height.
bool YPointInRect(YPoint point, YRect rect);
// All four values compare equal (a NaN value makes the rectangles unequal).
bool YEqualRects(YRect a, YRect b);

// The tag a boxed rectangle carries (a tag, not a layout: the fields are 8 bytes wide).
inline constexpr const char* YRectTypeEncoding() {
    return "{YRect=ffff}";
}
