#pragma once
// Four single-precision components x, y, z, w (16 bytes, in this order): a 3-D point or
// direction. The arithmetic uses x, y and z; results that build a new vector are points (w = 1).
// A plain value, defined here in full so that code outside the toolkit (plane geometry, the
// drawing interface) uses it without linking the toolkit.

#include <type_traits>

struct YGLVector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr YGLVector4() = default;
    constexpr YGLVector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr YGLVector4 make(float x, float y, float z, float w) { return YGLVector4(x, y, z, w); }
    // (a.x - b.x, a.y - b.y, a.z - b.z, 1)
    static constexpr YGLVector4 difference(const YGLVector4& a, const YGLVector4& b)
    {
        return YGLVector4(a.x - b.x, a.y - b.y, a.z - b.z, 1);
    }
    // a.x b.x + a.y b.y + a.z b.z (w is ignored)
    static constexpr float dot(const YGLVector4& a, const YGLVector4& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // x² + y² + z²
    static constexpr float squaredLength(const YGLVector4& a) { return dot(a, a); }
};

static_assert(sizeof(YGLVector4) == 16 && std::is_trivially_copyable_v<YGLVector4>,
              "the vector is handed to the shaders as four packed floats");
