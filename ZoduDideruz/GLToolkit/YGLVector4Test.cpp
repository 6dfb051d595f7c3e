#include "ZoduDideruz/GLToolkit/YGLBBox.h"
#include "ZoduDideruz/GLToolkit/YGLQuaternion.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstddef>
#include <random>

namespace {

TEST(YGLVector4, LayoutIsFourPackedFloats)
{
    EXPECT_EQ(offsetof(YGLVector4, x), 0u);
    EXPECT_EQ(offsetof(YGLVector4, y), 4u);
    EXPECT_EQ(offsetof(YGLVector4, z), 8u);
    EXPECT_EQ(offsetof(YGLVector4, w), 12u);
}

TEST(YGLVector4, NewValuesArePointsWhileInPlaceFormsKeepW)
{
    YGLVector4 a = YGLVector4::make(1, 2, 3, 7);
    YGLVector4 b = YGLVector4::make(1, 1, 1, 9);
    EXPECT_TRUE(YGLVector4::equals(YGLVector4::sum(a, b), YGLVector4(2, 3, 4, 1)));
    YGLVector4 added = a;
    added.add(b);
    EXPECT_TRUE(YGLVector4::equals(added, YGLVector4(2, 3, 4, 7)));
    added.subtract(b);
    EXPECT_TRUE(YGLVector4::equals(added, a));
    EXPECT_TRUE(YGLVector4::equals(YGLVector4::difference(a, b), YGLVector4(0, 1, 2, 1)));
    EXPECT_TRUE(YGLVector4::equals(YGLVector4::scaled(a, 2), YGLVector4(2, 4, 6, 7)));
    EXPECT_TRUE(YGLVector4::equals(YGLVector4::lerp(a, b, 0.5f), YGLVector4(1, 1.5f, 2, 1)));
    EXPECT_EQ(YGLVector4::dot(a, b), 6.0f);
    EXPECT_EQ(YGLVector4::squaredLength(YGLVector4::make(0, 0, 0, 100)), 0.0f);

    YGLVector4 zero;
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x)); // no guard
    YGLVector4 nan(NAN, 0, 0, 0);
    EXPECT_TRUE(YGLVector4::notEquals(nan, nan));
}

TEST(YGLVector4, AgreesWithGLM)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> u(-10, 10);
    for (int round = 0; round < 200; ++round) {
        glm::vec3 ga(u(random), u(random), u(random)), gb(u(random), u(random), u(random));
        YGLVector4 a(ga.x, ga.y, ga.z, 1), b(gb.x, gb.y, gb.z, 1);
        glm::vec3 c = glm::cross(ga, gb);
        YGLVector4 ours = YGLVector4::cross(a, b);
        float scale = std::max({1.0f, std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
        EXPECT_NEAR(ours.x, c.x, 1e-5f * scale * 10);
        EXPECT_NEAR(ours.z, c.z, 1e-5f * scale * 10);
        EXPECT_NEAR(YGLVector4::length(a), glm::length(ga), 1e-5f * glm::length(ga));
        float angle = std::acos(glm::dot(glm::normalize(ga), glm::normalize(gb)));
        EXPECT_NEAR(YGLVector4::angleTo(a, b), angle, 1e-4f);
        YGLVector4 n = a;
        n.normalize();
        EXPECT_NEAR(n.y, glm::normalize(ga).y, 1e-6f);
        EXPECT_EQ(n.w, 1.0f);
    }
}

TEST(YGLVector4, PrintFormats)
{
    halvane::test::ConsoleCapture console;
    YGLVector4(1, 2, 3, 4).printWithPrefix("v = ");
    YGLMatrix4().print();
    std::string text = console.text();
    EXPECT_NE(text.find("v = { 1.000000, 2.000000, 3.000000, 4.000000 }"), std::string::npos) << text;
    EXPECT_NE(text.find("{\n    { 1.000000, 0.000000, 0.000000, 0.000000 }\n    { 0.000000, 1.000000, 0.000000, "
                        "0.000000 }\n    { 0.000000, 0.000000, 1.000000, 0.000000 }\n    { 0.000000, 0.000000, "
                        "0.000000, 1.000000 }\n}"),
              std::string::npos)
        << text;
}

TEST(YGLQuaternion, RotationBetweenVectors)
{
    YGLQuaternion opposite = YGLQuaternion::rotationBetween(YGLVector4(1, 0, 0, 1), YGLVector4(-1, 0, 0, 1));
    EXPECT_EQ(opposite.x, 0.0f);
    EXPECT_EQ(opposite.y, 0.0f);
    EXPECT_EQ(opposite.z, 1.0f);
    EXPECT_EQ(opposite.w, 0.0f);
    YGLQuaternion quarter(YGLVector4(1, 0, 0, 1), YGLVector4(0, 1, 0, 1));
    EXPECT_EQ(quarter.z, 1.0f);
    EXPECT_EQ(quarter.w, 1.0f);
    // It turns a into the direction of b (through the matrix, which rotates by the conjugate).
    YGLVector4 a(1, 2, -1, 1), b(-3, 0.5f, 2, 1);
    YGLMatrix4 r(YGLQuaternion::conjugate(YGLQuaternion(a, b)));
    YGLVector4 turned = a;
    r.transformVector(turned);
    EXPECT_NEAR(YGLVector4::angleTo(turned, b), 0.0f, 1e-3f);

    YGLQuaternion zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.w));
}

TEST(YGLBBox, UniteAndTransform)
{
    YGLBBox box(1, 2, 3, 10, 20, 30);
    YGLMatrix4 turn; // a quarter turn about z with the translation (100, 0, 0)
    turn.m[0] = 0;
    turn.m[1] = 1;
    turn.m[4] = -1;
    turn.m[5] = 0;
    turn.m[12] = 100;
    box.transform(turn);
    EXPECT_EQ(box.x, 78);
    EXPECT_EQ(box.y, 1);
    EXPECT_EQ(box.z, 3);
    EXPECT_EQ(box.width, 20);
    EXPECT_EQ(box.height, 10);
    EXPECT_EQ(box.depth, 30);

    YGLBBox empty;
    EXPECT_TRUE(empty.isZero());
    empty.unite(YGLBBox(10, 10, 0, 5, 5, 0));
    EXPECT_EQ(empty.x, 10);
    EXPECT_EQ(empty.width, 5);
    empty.unite(YGLBBox());
    EXPECT_EQ(empty.width, 5);
    empty.unite(YGLBBox(0, 12, 0, 2, 10, 1));
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 10);
    EXPECT_EQ(empty.width, 15);
    EXPECT_EQ(empty.height, 12);
    EXPECT_EQ(empty.depth, 1);
}

} // namespace
