#pragma once
// A point in double coordinates.

struct YPoint {
    double x = 0;
    double y = 0;

    bool operator==(const YPoint&) const = default;
};

inline constexpr YPoint YMakePoint(double x, double y) {
    return YPoint{x, y};
}

// The tag a boxed point carries (a tag, not a layout: the fields are 8 bytes wide).
inline constexpr const char* YPointTypeEncoding() {
    return "{YPoint=ff}";
}
