/*
 * Checks the curve arithmetic against values worked out by hand: evaluate for each kind, the byte
 * layout of the two packed fractions, and timeForValue with its guards against division by a
 * near-zero span.
 */
#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(YGLAnimationCurve, Kinds)
{
    YGLAnimationCurve linear;
    EXPECT_EQ(linear.curveKind, 0);
    EXPECT_EQ(linear.floatParameter(), 1.0f);
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(linear, 2, 6, 0.25f), 3);
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(YGLAnimationCurve::make(1, 2), 0, 10, 0.5f), 2.5f);
    // With from 0 the first term vanishes: 2 * 0.5 * 0.5 * 8 = 4 plus 0.25 * 4 = 1 gives 5.
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(YGLAnimationCurve::make(2, 8), 0, 4, 0.5f), 0.5f * 8 + 0.25f * 4);

    // The fixed cubic passes the end before settling.
    YGLAnimationCurve overshoot = YGLAnimationCurve::make(3, 0);
    EXPECT_NEAR(YGLAnimationCurve::evaluate(overshoot, 0, 1, 0.9f), 0.995436f, 1e-6f);
    EXPECT_NEAR(YGLAnimationCurve::evaluate(overshoot, 0, 1, 0.95f), 1.005347f, 1e-6f);
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(overshoot, 0, 1, 1), 1);

    YGLAnimationCurve hold = YGLAnimationCurve::makeInHoldOut(16384, 32768); // about 0.25 and 0.5
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(hold, 3, 7, 0), 7);
    // 0.3 lies between the two fractions, where the curve rests at from; at 0 and at 1 it stands
    // at to.
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(hold, 3, 7, 0.3f), 3);
    EXPECT_FLOAT_EQ(YGLAnimationCurve::evaluate(hold, 3, 7, 1), 7);

    // Kind 5 is unknown, so the result is 0, not one of the ends.
    EXPECT_EQ(YGLAnimationCurve::evaluate(YGLAnimationCurve::make(5, 1), 3, 7, 0.5f), 0.0f);

    YGLVector4 v = YGLVector4::interpolate(YGLVector4(0, 0, 0, 5), YGLVector4(2, 4, 6, 5), linear, 0.5f);
    EXPECT_TRUE(YGLVector4::equals(v, YGLVector4(1, 2, 3, 1)));
}

TEST(YGLAnimationCurve, ParameterBytes)
{
    YGLAnimationCurve hold = YGLAnimationCurve::makeInHoldOut(0x1234, 0xABCD);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&hold);
    // Put together low byte first, so the check assumes a little-endian machine.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 0x1234);
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 0xABCD);
    EXPECT_FLOAT_EQ(hold.secondFraction(), 0xABCD / 65535.0f);
}

TEST(YGLAnimationCurve, TimeForValue)
{
    YGLAnimationCurve linear;
    EXPECT_FLOAT_EQ(YGLAnimationCurve::timeForValue(linear, 0, 5, 10, 2), 1);
    EXPECT_EQ(YGLAnimationCurve::timeForValue(linear, 4, 4, 4, 2), 0.0f); // no division
    YGLAnimationCurve hold = YGLAnimationCurve::makeInHoldOut(16384, 49151);
    EXPECT_FLOAT_EQ(YGLAnimationCurve::timeForValue(hold, 1, 1, 0, 2), 2 * hold.firstFraction());
    EXPECT_FLOAT_EQ(YGLAnimationCurve::timeForValue(hold, 1, 0.5f, 0, 2), 2 * hold.firstFraction() * 0.5f);
    // Start and target are equal but current is not, so the second guard returns 0.
    EXPECT_EQ(YGLAnimationCurve::timeForValue(hold, 1, 0.5f, 1, 2), 0.0f);
}

} // namespace
