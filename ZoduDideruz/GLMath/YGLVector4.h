#pragma once
// Four single-precision components x, y, z, w (16 bytes, in this order): a 3-D point or
// direction. The arithmetic uses x, y and z; results that build a new vector are points (w = 1).

struct YGLVector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr YGLVector4() = default;
    constexpr YGLVector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static YGLVector4 make(float x, float y, float z, float w);
    // (a.x - b.x, a.y - b.y, a.z - b.z, 1)
    static YGLVector4 difference(const YGLVector4& a, const YGLVector4& b);
    // a.x b.x + a.y b.y + a.z b.z (w is ignored)
    static float dot(const YGLVector4& a, const YGLVector4& b);
    // x² + y² + z²
    static float squaredLength(const YGLVector4& a);
};
