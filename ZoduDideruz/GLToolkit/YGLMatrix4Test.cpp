#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(YGLMatrix4, IdentityAndNotEquals)
{
    YGLMatrix4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(identity.m[i], (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f);

    YGLMatrix4 other;
    EXPECT_FALSE(YGLMatrix4::notEquals(identity, other));
    other.m[13] = 2.5f; // y translation
    EXPECT_TRUE(YGLMatrix4::notEquals(identity, other));
    other.setIdentity();
    EXPECT_FALSE(YGLMatrix4::notEquals(identity, other));

    other.m[7] = NAN;
    EXPECT_TRUE(YGLMatrix4::notEquals(identity, other));
    EXPECT_TRUE(YGLMatrix4::notEquals(other, other)); // a NaN never equals itself
    other.m[7] = -0.0f;
    EXPECT_FALSE(YGLMatrix4::notEquals(identity, other));
}

} // namespace
