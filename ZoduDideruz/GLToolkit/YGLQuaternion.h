#pragma once
// A quaternion of four single-precision components x, y, z, w (w the scalar part), laid out as
// the vector. The identity is (0, 0, 0, 1). A plain value.

#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include <cmath>
#include <type_traits>

struct YGLQuaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr YGLQuaternion() = default;
    constexpr YGLQuaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr YGLQuaternion(const YGLVector4& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}
    // The rotation that turns a toward b, not normalised: (cross(a, b), dot(a, b) + |a||b|); for
    // opposite vectors, whose cross product says nothing, a half turn about z.
    YGLQuaternion(const YGLVector4& a, const YGLVector4& b)
    {
        float d = YGLVector4::dot(a, b);
        double n = std::sqrt(double(YGLVector4::squaredLength(a)) * double(YGLVector4::squaredLength(b)));
        if (double(d) / n + 1 < 0.00001) {
            *this = YGLQuaternion(0, 0, 1, 0);
            return;
        }
        YGLVector4 c = YGLVector4::cross(a, b);
        *this = YGLQuaternion(c.x, c.y, c.z, float(d + n));
    }

    static constexpr YGLQuaternion identity() { return YGLQuaternion(); }
    static constexpr YGLQuaternion make(float x, float y, float z, float w) { return YGLQuaternion(x, y, z, w); }
    static constexpr YGLQuaternion makeWithVector(const YGLVector4& v, float w) { return YGLQuaternion(v, w); }
    static YGLQuaternion rotationBetween(const YGLVector4& a, const YGLVector4& b) { return YGLQuaternion(a, b); }

    static constexpr float squaredLength(const YGLQuaternion& q) { return dot(q, q); }
    static float length(const YGLQuaternion& q) { return std::sqrt(squaredLength(q)); }
    // All four divided by the length; a zero quaternion gives NaN components (no guard).
    void normalize() { divide(length(*this)); }
    static constexpr YGLQuaternion conjugate(const YGLQuaternion& q) { return YGLQuaternion(-q.x, -q.y, -q.z, q.w); }
    static constexpr YGLQuaternion inverse(const YGLQuaternion& q) { return divided(conjugate(q), squaredLength(q)); }
    static constexpr float dot(const YGLQuaternion& a, const YGLQuaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    static constexpr YGLQuaternion sum(const YGLQuaternion& a, const YGLQuaternion& b)
    {
        return YGLQuaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    static constexpr YGLQuaternion difference(const YGLQuaternion& a, const YGLQuaternion& b)
    {
        return YGLQuaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }
    constexpr void add(const YGLQuaternion& b) { *this = sum(*this, b); }
    constexpr void subtract(const YGLQuaternion& b) { *this = difference(*this, b); }
    static constexpr YGLQuaternion scaled(const YGLQuaternion& q, float s) { return YGLQuaternion(q.x * s, q.y * s, q.z * s, q.w * s); }
    constexpr void scale(float s) { *this = scaled(*this, s); }
    static constexpr YGLQuaternion divided(const YGLQuaternion& q, float s) { return YGLQuaternion(q.x / s, q.y / s, q.z / s, q.w / s); }
    constexpr void divide(float s) { *this = divided(*this, s); }

    // The Hamilton product a b.
    static constexpr YGLQuaternion product(const YGLQuaternion& a, const YGLQuaternion& b)
    {
        return YGLQuaternion(a.x * b.w + b.x * a.w + (a.y * b.z - a.z * b.y), a.y * b.w + b.y * a.w + (a.z * b.x - a.x * b.z),
                             a.z * b.w + b.z * a.w + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
    }
    // This = this b.
    constexpr void multiply(const YGLQuaternion& b) { *this = product(*this, b); }
    // a (1 - t) + b t on all four, not renormalised.
    static constexpr YGLQuaternion lerp(const YGLQuaternion& a, const YGLQuaternion& b, float t)
    {
        return YGLQuaternion(a.x * (1 - t) + b.x * t, a.y * (1 - t) + b.y * t, a.z * (1 - t) + b.z * t, a.w * (1 - t) + b.w * t);
    }

    void print() const;
    void printWithPrefix(const char* prefix) const;
};

static_assert(sizeof(YGLQuaternion) == 16 && std::is_trivially_copyable_v<YGLQuaternion>,
              "the quaternion is laid out as the vector");
