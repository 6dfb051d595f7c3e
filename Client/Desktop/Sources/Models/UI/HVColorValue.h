#pragma once
// A colour as red, green, blue and alpha from 0 to 1 (sRGB).

#include <cmath>
#include <cstdint>

struct HVColorValue {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const HVColorValue&) const = default;
    // The 8-bit components, for comparing with pixels.
    static uint8_t component(double value) { return static_cast<uint8_t>(std::lround(value * 255.0)); }
    uint32_t rgb() const { return (uint32_t(component(red)) << 16) | (uint32_t(component(green)) << 8) | component(blue); }
    // This colour moved the fraction (0 to 1) of the way towards the other, alpha too.
    HVColorValue blended(HVColorValue to, double fraction) const
    {
        return HVColorValue{red + (to.red - red) * fraction, green + (to.green - green) * fraction,
                            blue + (to.blue - blue) * fraction, alpha + (to.alpha - alpha) * fraction};
    }
};
