/*
 * Checks the value boxes through their public interface: create a box, interpolate it toward
 * another, cast the result back and compare its payload. The shared curve is linear, so each
 * expected number can be worked out by hand. The cases cover component-wise blending, targets of
 * another class, the two ways a transform blends, and the time offset that a half-finished
 * animation reports.
 */
#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"

#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"
#include "ZoduDideruz/GLToolkit/YGLBoolValue.h"
#include "ZoduDideruz/GLToolkit/YGLFloatArrayValue.h"
#include "ZoduDideruz/GLToolkit/YGLQuaternionValue.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"
#include "ZoduDideruz/GLToolkit/YGLVectorValue.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLYSizeValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected midpoints and times below hold only while a default-constructed curve is linear.
const YGLAnimationCurve kLinear;

TEST(YGLValues, InterpolationPerClass)
{
    // The origin and the size move independently: 0 toward 100 gives 50 and 100 toward 200 gives
    // 150.
    YSmartPtr<YGLRectValue> from = YGLRectValue::create(YMakeRect(0, 0, 100, 100));
    YSmartPtr<YObject> half = from->interpolate(YGLRectValue::create(YMakeRect(100, 100, 200, 200)).get(), kLinear, 0.5f);
    YRect r = YCast<YGLRectValue>(half.get())->value();
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.width, 150);
    EXPECT_EQ(r.height, 150);

    YSmartPtr<YGLVectorValue> v = YGLVectorValue::create(YGLVector4(1, 2, 3, 0));
    // The temporaries live until the end of the full expression, so the payload must be copied
    // into mid here; a reference kept to it would dangle. Both inputs have w 0, while the expected
    // vector has w 1.
    YGLVector4 mid = YCast<YGLVectorValue>(v->interpolate(YGLVectorValue::create(YGLVector4(3, 4, 5, 0)).get(), kLinear, 0.5f).get())->value();
    EXPECT_TRUE(YGLVector4::equals(mid, YGLVector4(2, 3, 4, 1)));

    // Arrays of different lengths blend over the shorter one, here three elements. The last is
    // halfway from 2 to 12, which is 7.
    YSmartPtr<YGLFloatArrayValue> five = YGLFloatArrayValue::createWithFloats({0, 1, 2, 3, 4});
    YSmartPtr<YObject> three = five->interpolate(YGLFloatArrayValue::createWithFloats({10, 11, 12}).get(), kLinear, 0.5f);
    // Asserted rather than expected, so that a wrong count ends the test before index 2 is read.
    ASSERT_EQ(YCast<YGLFloatArrayValue>(three.get())->count(), 3u);
    EXPECT_EQ(YCast<YGLFloatArrayValue>(three.get())->floatAtIndex(2), 7.0f);

    YSmartPtr<YGLBBoxValue> box = YGLBBoxValue::create(YGLBBox(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(YCast<YGLBBoxValue>(box->interpolate(YGLBBoxValue::create(YGLBBox(2, 4, 6, 4, 4, 4)).get(), kLinear, 0.5f).get())
                  ->value()
                  .z,
              3);
    // A quarter of the way from 2 to 6 is 3, which tells t apart from a fixed midpoint.
    YSmartPtr<YGLYSizeValue> size = YGLYSizeValue::create(YMakeSize(1, 2));
    EXPECT_EQ(YCast<YGLYSizeValue>(size->interpolate(YGLYSizeValue::create(YMakeSize(3, 6)).get(), kLinear, 0.25f).get())
                  ->value()
                  .height,
              3);

    // A foreign target is answered as it is.
    YSmartPtr<YGLYPointValue> point = YGLYPointValue::create(YMakePoint(0, 0));
    // Compares pointers: the result is the target object itself, not a copy.
    EXPECT_EQ(from->interpolate(point.get(), kLinear, 0.5f).get(), point.get());
    EXPECT_FALSE(from->interpolate(nullptr, kLinear, 0.5f));
    // A bool box does not offer the interpolatable interface, so a caller that asks for it by cast
    // gets null.
    EXPECT_FALSE(YGLBoolValue::create(true)->cast(MGLInterpolatable::kClassName));
    EXPECT_TRUE(YGLBoolValue::create(true)->value());
}

TEST(YGLValues, TransformsBlendElementsOrTheirRotation)
{
    // The expected mean is the element-wise lerp of the matrices, which in general is not a rigid
    // rotation.
    YGLMatrix4 a = YGLMatrix4::makeRotationZ(0.5f), b = YGLMatrix4::makeTranslation(4, 0, 0);
    YSmartPtr<YGLTransformValue> from = YGLTransformValue::create(a);
    YGLMatrix4 mean = YCast<YGLTransformValue>(from->interpolate(YGLTransformValue::create(b).get(), kLinear, 0.5f).get())->value();
    EXPECT_TRUE(YGLMatrix4::equals(mean, YGLMatrix4::lerp(a, b, 0.5f)));

    // Toward a quaternion only the rotation block moves; the translation stays.
    YGLMatrix4 start = YGLMatrix4::makeTranslation(7, 8, 9);
    // A quaternion holds the sine and cosine of half the angle, so this one turns by 0.5 radians
    // about z.
    YGLQuaternion quarter(0, 0, std::sin(0.25f), std::cos(0.25f));
    YGLMatrix4 turned = YCast<YGLTransformValue>(YGLTransformValue::create(start)
                                                     ->interpolate(YGLQuaternionValue::create(quarter).get(), kLinear, 1)
                                                     .get())
                            ->value();
    YGLMatrix4 expected(quarter);
    // These nine indices are the rotation block of the 4x4 matrix; 12 to 14 hold the translation.
    // The tolerance absorbs float rounding.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(turned.m[i], expected.m[i], 1e-6f) << i;
    EXPECT_EQ(turned.m[12], 7.0f);
    EXPECT_EQ(turned.m[14], 9.0f);
}

TEST(YGLValues, TimeOffsetIsTheLargestComponent)
{
    YSmartPtr<YGLYPointValue> from = YGLYPointValue::create(YMakePoint(0, 0));
    YSmartPtr<YGLYPointValue> to = YGLYPointValue::create(YMakePoint(100, 100));
    YSmartPtr<YGLYPointValue> current = YGLYPointValue::create(YMakePoint(25, 50));
    // x is a quarter of the way and gives 0.5 of the 2 seconds, y is halfway and gives 1.0; the
    // larger wins.
    EXPECT_FLOAT_EQ(current->timeOffset(from.get(), to.get(), kLinear, 2), 1.0f);
    EXPECT_EQ(current->timeOffset(nullptr, to.get(), kLinear, 2), 0.0f);
    EXPECT_EQ(current->timeOffset(from.get(), YGLRectValue::create(YRect()).get(), kLinear, 2), 0.0f);
    YSmartPtr<YGLFloatArrayValue> arrayFrom = YGLFloatArrayValue::createWithFloats({0, 0});
    // Only the two elements present in all three arrays count: 1 of 4 gives 1 second and 3 of 4
    // gives 3. The 99 has no start value and is ignored.
    EXPECT_FLOAT_EQ(YGLFloatArrayValue::createWithFloats({1, 3, 99})
                        ->timeOffset(arrayFrom.get(), YGLFloatArrayValue::createWithFloats({4, 4, 4}).get(), kLinear, 4),
                    3.0f);
}

} // namespace
