#pragma once
// A width and a height in double units.

struct YSize {
    double width = 0;
    double height = 0;

    bool operator==(const YSize&) const = default;
};

inline constexpr YSize YMakeSize(double width, double height) {
    return YSize{width, height};
}

// The tag a boxed size carries (a tag, not a layout: the fields are 8 bytes wide).
inline constexpr const char* YSizeTypeEncoding() {
    return "{YSize=ff}";
}
