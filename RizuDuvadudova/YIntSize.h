#pragma once
// A width and a height in signed 64-bit units.

#include <cstdint>

struct YIntSize {
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const YIntSize&) const = default;
};

inline constexpr YIntSize YMakeIntSize(int64_t width, int64_t height) {
    return YIntSize{width, height};
}

// The tag a boxed integer size carries.
inline constexpr const char* YIntSizeTypeEncoding() {
    return "{YIntSize=LL}";
}
