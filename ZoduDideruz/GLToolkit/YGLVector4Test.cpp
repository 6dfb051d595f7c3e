#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(YGLVector4, LayoutIsFourPackedFloats)
{
    EXPECT_EQ(offsetof(YGLVector4, x), 0u);
    EXPECT_EQ(offsetof(YGLVector4, y), 4u);
    EXPECT_EQ(offsetof(YGLVector4, z), 8u);
    EXPECT_EQ(offsetof(YGLVector4, w), 12u);
}

TEST(YGLVector4, DifferenceIsAPointAndDotIgnoresW)
{
    YGLVector4 a = YGLVector4::make(1, 2, 3, 7);
    YGLVector4 b = YGLVector4::make(0.5f, 4, -1, 9);
    EXPECT_EQ(a.w, 7.0f);
    YGLVector4 d = YGLVector4::difference(a, b);
    EXPECT_EQ(d.x, 0.5f);
    EXPECT_EQ(d.y, -2.0f);
    EXPECT_EQ(d.z, 4.0f);
    EXPECT_EQ(d.w, 1.0f);
    EXPECT_EQ(YGLVector4::dot(a, b), 0.5f + 8 - 3);
    EXPECT_EQ(YGLVector4::squaredLength(a), 14.0f);
    EXPECT_EQ(YGLVector4::squaredLength(YGLVector4::make(0, 0, 0, 100)), 0.0f);
}

} // namespace
