#pragma once
// The timing curve of an animated property change: 8 bytes, a 32-bit kind and a 32-bit
// parameter that kinds 1 and 2 read as a float and kind 4 as two unsigned 16-bit fractions
// (value / 65535), the first in bytes 4-5, the second in bytes 6-7. Kinds: 0 linear, 1 power,
// 2 quadratic, 3 overshoot, 4 in-hold-out. A plain value; the default is kind 0 with 1.0.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct YGLAnimationCurve {
    int32_t curveKind = 0;
    uint32_t parameter = 0x3F800000u; // the bits of 1.0f

    static constexpr int32_t kLinear = 0;
    static constexpr int32_t kPower = 1;
    static constexpr int32_t kQuadratic = 2;
    static constexpr int32_t kOvershoot = 3;
    static constexpr int32_t kInHoldOut = 4;

    static YGLAnimationCurve make(int32_t kind, float value)
    {
        YGLAnimationCurve curve;
        curve.curveKind = kind;
        std::memcpy(&curve.parameter, &value, sizeof value);
        return curve;
    }
    // Kind 4 with the two fractions of the duration given as 0..65535.
    static YGLAnimationCurve makeInHoldOut(uint16_t first, uint16_t second)
    {
        YGLAnimationCurve curve;
        curve.curveKind = kInHoldOut;
        uint8_t bytes[4];
        std::memcpy(bytes, &first, 2);
        std::memcpy(bytes + 2, &second, 2);
        std::memcpy(&curve.parameter, bytes, 4);
        return curve;
    }

    float floatParameter() const
    {
        float value;
        std::memcpy(&value, &parameter, sizeof value);
        return value;
    }
    float firstFraction() const { return fraction(0); }
    float secondFraction() const { return fraction(2); }

    // The value at progress t in [0, 1] between from and to; 0 for an unknown kind.
    static float evaluate(const YGLAnimationCurve& curve, float from, float to, float t)
    {
        switch (curve.curveKind) {
        case kLinear:
            return from + (to - from) * t;
        case kPower:
            return from + (to - from) * float(std::pow(double(t), double(curve.floatParameter())));
        case kQuadratic: {
            float u = 1 - t;
            return u * u * from + 2 * t * u * curve.floatParameter() + t * t * to;
        }
        case kOvershoot: {
            float u = 1 - t;
            float b = 3 * t * u * u * 0.058f + 3 * t * t * u * 1.09f + t * t * t;
            return (1 - b) * from + b * to;
        }
        case kInHoldOut: {
            float g = curve.firstFraction();
            float h = curve.secondFraction();
            if (t < g) return to + (from - to) * t / g;
            if (t < h) return from;
            return from + (to - from) * (t - h) / (1 - h);
        }
        default:
            return 0;
        }
    }

    // Seconds into an animation from `from` to `to` at which `current` lies: a linear estimate
    // for every kind but 4, whose first phase runs from `to` back to `from`. 0 where the two ends
    // (for kind 4: start and target) are too close to divide by.
    static float timeForValue(const YGLAnimationCurve& curve, float from, float current, float to, float duration)
    {
        if (curve.curveKind == kInHoldOut) {
            float d = duration * curve.firstFraction();
            if (std::fabs(current - from) < 1e-5f) return d;
            if (std::fabs(from - to) < 1e-5f) return 0;
            return d * (current - to) / (from - to);
        }
        if (std::fabs(to - from) < 1e-5f) return 0;
        return duration * (current - from) / (to - from);
    }

private:
    float fraction(int offset) const
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &parameter, 4);
        uint16_t value;
        std::memcpy(&value, bytes + offset, 2);
        return float(value) / 65535.0f;
    }
};

static_assert(sizeof(YGLAnimationCurve) == 8 && std::is_trivially_copyable_v<YGLAnimationCurve>,
              "the curve is copied by value into every animation entry");
