#pragma once
// A 4x4 single-precision matrix of sixteen floats m[0] to m[15] in column order (64 bytes):
// m[4c] to m[4c + 3] form column c, so m[0] is row 0 column 0 and the translation sits in m[12],
// m[13] and m[14]. This is also the order in which the matrix goes to the back ends and shaders.
// A default-constructed matrix is the identity. A plain value, defined here in full so that the
// drawing interface takes it without linking the toolkit.

#include <type_traits>

struct YGLMatrix4 {
    float m[16];

    YGLMatrix4() { setIdentity(); }

    // m[0] = m[5] = m[10] = m[15] = 1, every other element 0.
    void setIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // Element-wise float comparison: a NaN never equals anything, itself included.
    static bool equals(const YGLMatrix4& a, const YGLMatrix4& b)
    {
        for (int i = 0; i < 16; ++i)
            if (!(a.m[i] == b.m[i])) return false;
        return true;
    }
    // True when any element of a differs from the same element of b; a NaN always differs.
    static bool notEquals(const YGLMatrix4& a, const YGLMatrix4& b) { return !equals(a, b); }
};

static_assert(sizeof(YGLMatrix4) == 64 && std::is_trivially_copyable_v<YGLMatrix4>,
              "the matrix is handed to the shaders as sixteen packed floats");
