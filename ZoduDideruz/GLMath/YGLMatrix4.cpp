/*
 * Fills and compares the matrix element by element, relying on its packed layout.
 */
#include "ZoduDideruz/GLMath/YGLMatrix4.h"

#include <type_traits>

static_assert(sizeof(YGLMatrix4) == 64 && std::is_trivially_copyable_v<YGLMatrix4>,
              "the matrix is handed to the shaders as sixteen packed floats");

void YGLMatrix4::setIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

bool YGLMatrix4::differs(const YGLMatrix4& a, const YGLMatrix4& b)
{
    // Exact comparison without tolerance, though 0 and -0 count as equal.
    for (int i = 0; i < 16; ++i)
        if (!(a.m[i] == b.m[i])) return true;
    return false;
}
