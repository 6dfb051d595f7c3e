/*
 * Builds four-component vectors and does three-component arithmetic on them.
 */
#include "ZoduDideruz/GLMath/YGLVector4.h"

#include <type_traits>

static_assert(sizeof(YGLVector4) == 16 && std::is_trivially_copyable_v<YGLVector4>,
              "the vector is handed to the shaders as four packed floats");

YGLVector4 YGLVector4::make(float x, float y, float z, float w)
{
    return YGLVector4(x, y, z, w);
}

YGLVector4 YGLVector4::difference(const YGLVector4& a, const YGLVector4& b)
{
    // Sets w to 1 instead of subtracting it.
    return YGLVector4(a.x - b.x, a.y - b.y, a.z - b.z, 1);
}

float YGLVector4::dot(const YGLVector4& a, const YGLVector4& b)
{
    // Leaves w out, so squaredLength of a difference is the squared distance between the points.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float YGLVector4::squaredLength(const YGLVector4& a)
{
    return dot(a, a);
}
