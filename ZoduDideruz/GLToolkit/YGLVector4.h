#pragma once
// Four single-precision components x, y, z, w (16 bytes, in this order): a 3-D point or
// direction. The arithmetic uses x, y and z; results that build a new vector are points (w = 1),
// while the in-place forms leave w as it was. A plain value, defined here in full so that code
// outside the toolkit (plane geometry, the drawing interface) uses it without linking the
// toolkit; only the print operations live in the toolkit's library.

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"

#include <cmath>
#include <type_traits>

struct YGLVector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr YGLVector4() = default;
    constexpr YGLVector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr YGLVector4 make(float x, float y, float z, float w) { return YGLVector4(x, y, z, w); }
    // (0, 0, 0, 1)
    static constexpr YGLVector4 origin() { return YGLVector4(0, 0, 0, 1); }

    // (a.x + b.x, a.y + b.y, a.z + b.z, 1)
    static constexpr YGLVector4 sum(const YGLVector4& a, const YGLVector4& b)
    {
        return YGLVector4(a.x + b.x, a.y + b.y, a.z + b.z, 1);
    }
    // (a.x - b.x, a.y - b.y, a.z - b.z, 1)
    static constexpr YGLVector4 difference(const YGLVector4& a, const YGLVector4& b)
    {
        return YGLVector4(a.x - b.x, a.y - b.y, a.z - b.z, 1);
    }
    // In place on x, y, z; w stays.
    constexpr void add(const YGLVector4& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
    }
    constexpr void subtract(const YGLVector4& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
    }
    // (s a.x, s a.y, s a.z, a.w)
    static constexpr YGLVector4 scaled(const YGLVector4& a, float s) { return YGLVector4(s * a.x, s * a.y, s * a.z, a.w); }
    constexpr void scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }
    // All four components compared as floats: a NaN never equals anything.
    static constexpr bool equals(const YGLVector4& a, const YGLVector4& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    static constexpr bool notEquals(const YGLVector4& a, const YGLVector4& b) { return !equals(a, b); }
    // a.x b.x + a.y b.y + a.z b.z (w is ignored)
    static constexpr float dot(const YGLVector4& a, const YGLVector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr YGLVector4 cross(const YGLVector4& a, const YGLVector4& b)
    {
        return YGLVector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1);
    }
    // x² + y² + z²
    static constexpr float squaredLength(const YGLVector4& a) { return dot(a, a); }
    static float length(const YGLVector4& a) { return std::sqrt(squaredLength(a)); }
    // x, y, z divided by the length; a zero vector gives NaN components (no guard).
    void normalize()
    {
        float l = length(*this);
        x /= l;
        y /= l;
        z /= l;
    }
    // The angle between a and b in radians, worked out in double precision.
    static float angleTo(const YGLVector4& a, const YGLVector4& b)
    {
        double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
        double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
        return float(std::acos(d / (la * lb)));
    }
    // a (1 - t) + b t on x, y, z; w = 1
    static constexpr YGLVector4 lerp(const YGLVector4& a, const YGLVector4& b, float t)
    {
        return YGLVector4(a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t, 1);
    }
    // x, y, z each through the curve from a to b; w = 1
    static YGLVector4 interpolate(const YGLVector4& a, const YGLVector4& b, const YGLAnimationCurve& curve, float t)
    {
        return YGLVector4(YGLAnimationCurve::evaluate(curve, a.x, b.x, t), YGLAnimationCurve::evaluate(curve, a.y, b.y, t),
                          YGLAnimationCurve::evaluate(curve, a.z, b.z, t), 1);
    }

    // "{ %f, %f, %f, %f }" on the console; the second form puts the prefix before the brace.
    void print() const;
    void printWithPrefix(const char* prefix) const;
};

static_assert(sizeof(YGLVector4) == 16 && std::is_trivially_copyable_v<YGLVector4>,
              "the vector is handed to the shaders as four packed floats");
