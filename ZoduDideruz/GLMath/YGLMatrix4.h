#pragma once
// A 4x4 single-precision matrix of sixteen floats m[0] to m[15] in column order (64 bytes):
// m[4c] to m[4c + 3] form column c, so m[0] is row 0 column 0 and the translation sits in m[12],
// m[13] and m[14]. This is also the order in which the matrix goes to the back ends and shaders.
// A default-constructed matrix is the identity.

struct YGLMatrix4 {
    float m[16];

    YGLMatrix4() { setIdentity(); }

    // m[0] = m[5] = m[10] = m[15] = 1, every other element 0.
    void setIdentity();
    // True when any element of a differs from the same element of b; a NaN always differs.
    static bool differs(const YGLMatrix4& a, const YGLMatrix4& b);
};
