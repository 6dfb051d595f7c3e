// The matrix checked against GLM, an independent implementation of the same OpenGL conventions
// (column order, right-handed, clip depth -1..1), on random inputs.
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Multiplied by a scale of at least 1 in expectNear. A product of two random matrices has elements
// up to 4 * 4 * 4 = 64, and with 64 as the largest the tolerance is 6.4e-4.
constexpr float kRelative = 1e-5f;

class MatrixAgainstGLM : public ::testing::Test {
protected:
    // The seed is fixed and GoogleTest builds a new fixture for each test, so every test draws the
    // same numbers on each run, whichever tests ran before it.
    std::mt19937 random_{20261215};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    // All sixteen elements are random, the bottom row too, so a shortcut that holds only for
    // affine matrices would show up as a mismatch.
    YGLMatrix4 randomMatrix()
    {
        YGLMatrix4 r;
        for (float& e : r.m)
            e = uniform(-4, 4);
        return r;
    }
    // make_mat4 reads the floats in memory order, so element i here and element i of value_ptr are
    // the same column and row, and no transpose is needed.
    static glm::mat4 toGLM(const YGLMatrix4& a) { return glm::make_mat4(a.m); }
    // Relative agreement, scaled by the largest element so that elements near 0 of a product
    // (sums of cancelling terms) are judged against the size of the numbers that made them.
    static void expectNear(const YGLMatrix4& ours, const glm::mat4& theirs, float tolerance = kRelative)
    {
        const float* t = glm::value_ptr(theirs);
        // Starting at 1 keeps the tolerance from shrinking to nothing for matrices whose elements
        // are all small.
        float scale = 1;
        for (int i = 0; i < 16; ++i)
            scale = std::max(scale, std::fabs(t[i]));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(ours.m[i], t[i], tolerance * scale) << "element " << i;
    }
};

TEST_F(MatrixAgainstGLM, ProductsAlsoWhenTheOutputIsAnOperand)
{
    for (int round = 0; round < 200; ++round) {
        YGLMatrix4 a = randomMatrix(), b = randomMatrix();
        glm::mat4 expected = toGLM(a) * toGLM(b);
        YGLMatrix4 out;
        YGLMatrix4::multiply(out, a, b);
        expectNear(out, expected);
        // The output is now the left operand. An implementation that wrote elements before it had
        // read the whole row would spoil the later sums; the right operand and the case where all
        // three are one matrix follow.
        YGLMatrix4 left = a;
        YGLMatrix4::multiply(left, left, b);
        expectNear(left, expected);
        YGLMatrix4 right = b;
        YGLMatrix4::multiply(right, a, right);
        expectNear(right, expected);
        YGLMatrix4 self = a;
        YGLMatrix4::multiply(self, self, self);
        expectNear(self, toGLM(a) * toGLM(a));
        // multiplyBy puts its argument on the right: the result is a * b, not b * a.
        YGLMatrix4 by = a;
        by.multiplyBy(b);
        expectNear(by, expected);
    }
}

TEST_F(MatrixAgainstGLM, InverseDeterminantTransposeAndNormalMatrix)
{
    for (int round = 0; round < 200; ++round) {
        YGLMatrix4 a = randomMatrix();
        glm::mat4 g = toGLM(a);
        if (std::fabs(glm::determinant(g)) < 0.5f) continue; // badly conditioned: float noise
        // The tolerance follows the determinant itself: at the smallest value let through, 0.5, it
        // is 5e-5.
        EXPECT_NEAR(a.determinant(), glm::determinant(g), 1e-4f * std::fabs(glm::determinant(g)));
        expectNear(YGLMatrix4::inverse(a), glm::inverse(g), 1e-4f);
        // A transpose only moves elements, so the tolerance is 0 and the values must match
        // exactly.
        expectNear(YGLMatrix4::transpose(a), glm::transpose(g), 0);

        glm::mat3 n = glm::inverseTranspose(glm::mat3(g));
        YGLMatrix4 ours = YGLMatrix4::normalMatrix(a);
        // The guard above looked at the whole 4x4 matrix. The upper 3x3 block can be nearly
        // singular while that determinant is large, so the block needs its own check.
        if (std::fabs(glm::determinant(glm::mat3(g))) < 0.5f) continue;
        // The nine values lie packed in elements 0 to 8, three to a column: the second column
        // starts at element 3, not at 4 as in a 4x4 matrix. That is why one index serves both
        // sides.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(ours.m[i], glm::value_ptr(n)[i], 1e-4f * std::max(1.0f, std::fabs(glm::value_ptr(n)[i])));
        for (int i = 9; i < 15; ++i)
            EXPECT_EQ(ours.m[i], 0.0f);
        EXPECT_EQ(ours.m[15], 1.0f);
    }
}

TEST_F(MatrixAgainstGLM, ProjectionsAndViewing)
{
    for (int round = 0; round < 200; ++round) {
        // The ranges keep l < r and b < t by at least 1, and n < f by at least 10, so no
        // projection divides by zero.
        float l = uniform(-100, 0), r = uniform(1, 100), b = uniform(-100, 0), t = uniform(1, 100);
        float n = uniform(0.1f, 10), f = uniform(20, 1000);
        expectNear(YGLMatrix4::makeOrtho(l, r, b, t, n, f), glm::ortho(l, r, b, t, n, f));
        expectNear(YGLMatrix4::makeFrustum(l, r, b, t, n, f), glm::frustum(l, r, b, t, n, f));
        // The angle is in radians and stays below pi, where its half would reach a quarter turn
        // and the tangent would blow up.
        float fovy = uniform(0.2f, 2.5f), aspect = uniform(0.3f, 3);
        expectNear(YGLMatrix4::makePerspective(fovy, aspect, n, f), glm::perspective(fovy, aspect, n, f));

        glm::vec3 eye(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
        glm::vec3 centre(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
        glm::vec3 forward = glm::normalize(centre - eye);
        glm::vec3 anyUp(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // GLM normalises the side vector; with an up vector perpendicular to the view direction
        // both agree.
        glm::vec3 up = glm::normalize(anyUp - glm::dot(anyUp, forward) * forward) * uniform(0.5f, 3);
        YGLMatrix4 start = randomMatrix();
        // Starting from a random matrix shows that lookAt multiplies the view onto the right of
        // what is already there and does not replace it.
        YGLMatrix4 view = start;
        view.lookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
        expectNear(view, toGLM(start) * glm::lookAt(eye, centre, up), 2e-5f);
    }
}

TEST_F(MatrixAgainstGLM, RotationsTurnTheOtherWayFromEuler)
{
    for (int round = 0; round < 200; ++round) {
        float a = uniform(-3, 3);
        glm::vec3 axis = glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        // The single-axis rotations match GLM only with the angle negated, whereas makeEuler below
        // matches with the angles as they are. Mixing the two families needs a change of sign.
        expectNear(YGLMatrix4::makeRotation(a, axis.x, axis.y, axis.z), glm::rotate(glm::mat4(1), -a, axis));
        expectNear(YGLMatrix4::makeRotationX(a), glm::rotate(glm::mat4(1), -a, glm::vec3(1, 0, 0)));
        expectNear(YGLMatrix4::makeRotationY(a), glm::rotate(glm::mat4(1), -a, glm::vec3(0, 1, 0)));
        expectNear(YGLMatrix4::makeRotationZ(a), glm::rotate(glm::mat4(1), -a, glm::vec3(0, 0, 1)));

        // ay stays short of a quarter turn (1.5708) and the others within half a turn, so that
        // toEuler has just one answer and must give back the angles put in.
        float ax = uniform(-1.5f, 1.5f), ay = uniform(-1.5f, 1.5f), az = uniform(-3, 3);
        YGLMatrix4 euler = YGLMatrix4::makeEuler(ax, ay, az);
        expectNear(euler, glm::eulerAngleXYZ(ax, ay, az));
        float bx, by, bz;
        euler.toEuler(bx, by, bz);
        EXPECT_NEAR(bx, ax, 1e-5f * 3);
        EXPECT_NEAR(by, ay, 1e-5f * 3);
        EXPECT_NEAR(bz, az, 1e-5f * 3);
    }
    // The sign by a plain number: the x axis turned by 0.4 ends at y = -0.389, where a
    // counter-clockwise turn would give +0.389.
    YGLMatrix4 z = YGLMatrix4::makeRotationZ(0.4f);
    YGLVector4 p(1, 0, 0, 1);
    z.transformVector(p);
    EXPECT_NEAR(p.y, -std::sin(0.4f), 1e-6f);
}

TEST_F(MatrixAgainstGLM, QuaternionRoundTrips)
{
    for (int round = 0; round < 200; ++round) {
        // Not normalised on purpose: setRotation divides by the squared length.
        YGLQuaternion q(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        // GLM's constructor takes w first.
        glm::quat g(q.w, q.x, q.y, q.z);
        YGLMatrix4 ours(q);
        // Ours is the transpose of GLM's rotation: the rotation by the conjugate.
        expectNear(ours, glm::mat4_cast(glm::conjugate(glm::normalize(g))));

        YGLQuaternion back = ours.toQuaternion();
        back.normalize();
        YGLQuaternion unit = q;
        unit.normalize();
        // q and -q are the same rotation, so toQuaternion may return either; the sign of the dot
        // product brings both to the same side before the components are compared.
        float sign = YGLQuaternion::dot(back, unit) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, unit.x, 1e-5f);
        EXPECT_NEAR(back.y * sign, unit.y, 1e-5f);
        EXPECT_NEAR(back.z * sign, unit.z, 1e-5f);
        EXPECT_NEAR(back.w * sign, unit.w, 1e-5f);

        YGLQuaternion r(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        // The product has the operand order of GLM's q * r, although the matrices made from
        // quaternions are transposed.
        YGLQuaternion pr = YGLQuaternion::product(q, r);
        glm::quat gp = g * glm::quat(r.w, r.x, r.y, r.z);
        EXPECT_NEAR(pr.x, gp.x, 1e-4f);
        EXPECT_NEAR(pr.y, gp.y, 1e-4f);
        EXPECT_NEAR(pr.z, gp.z, 1e-4f);
        EXPECT_NEAR(pr.w, gp.w, 1e-4f);
        YGLQuaternion inv = YGLQuaternion::inverse(q);
        glm::quat gi = glm::inverse(g);
        // An inverse has one over the length of q, so a short q gives large components: length 0.1
        // becomes 10. The tolerance grows with them.
        EXPECT_NEAR(inv.x, gi.x, 1e-5f * std::max(1.0f, std::fabs(gi.x)));
        EXPECT_NEAR(inv.w, gi.w, 1e-5f * std::max(1.0f, std::fabs(gi.w)));
    }
}

TEST(YGLMatrix4, Cases)
{
    // m8 = 1: the gimbal case answers a quarter turn and az = 0.
    YGLMatrix4 gimbal = YGLMatrix4::makeEuler(0.2f, 1.5707964f, 0.3f);
    // Element 8 is the sine of ay. Set to exactly 1, it selects the gimbal case whatever the
    // rounding in makeEuler gave. There ax and az turn about the same axis, so only their
    // combination is determined and az can be fixed at 0.
    gimbal.m[8] = 1;
    float ax, ay, az;
    gimbal.toEuler(ax, ay, az);
    EXPECT_EQ(ay, 1.5707964f);
    EXPECT_EQ(az, 0.0f);

    // A singular block: nine zeros, zeros in 9 to 14, 1 in 15.
    YGLMatrix4 singular(1, 2, 3, 9, 2, 4, 6, 9, 0, 1, 0, 9, 5, 5, 5, 9);
    // The second triple (2, 4, 6) is twice the first, so the block's determinant is 0. The 9s and
    // 5s outside the block must not leak into the result.
    YGLMatrix4 normal = YGLMatrix4::normalMatrix(singular);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(normal.m[i], 0.0f) << i;
    EXPECT_EQ(normal.m[15], 1.0f);

    // The inverse of a singular matrix is not guarded: no crash, infinite or NaN elements.
    YGLMatrix4 zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    YGLMatrix4 inverse = YGLMatrix4::inverse(zero);
    for (float e : inverse.m)
        EXPECT_FALSE(std::isfinite(e));

    // project then unproject with the inverse comes back (w of the projection is 1 for ortho).
    YGLMatrix4 ortho = YGLMatrix4::makeOrtho(0, 200, 0, 100, -1, 1);
    YGLVector4 p(50, 25, 0.5f, 1);
    // By hand: x = 50 of 200 is -0.5 in clip space, a quarter of the way across, so 100 of 400
    // pixels; y = 25 of 100 is likewise a quarter, 50 of 200.
    ortho.project(p, YMakeSize(400, 200));
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 50);
    YGLMatrix4::inverse(ortho).unproject(p, YMakeSize(400, 200));
    EXPECT_NEAR(p.x, 50, 1e-4);
    EXPECT_NEAR(p.y, 25, 1e-4);
    EXPECT_NEAR(p.z, 0.5, 1e-6);

    YGLMatrix4 m = YGLMatrix4::makeScaleTranslate(2, 3, 4, 5, 6, 7);
    // The scale acts after the translation, so that grows as well: y goes from 6 to 12. Element 15
    // must stay 1, or the division by w would cancel the scale.
    m.premultiplyScale(2);
    EXPECT_EQ(m.scaleX(), 4.0f);
    EXPECT_EQ(m.scaleZ(), 8.0f);
    EXPECT_EQ(m.translationY(), 12.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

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

    // Elements are compared as float values, not as bytes. A byte comparison would find a matrix
    // with a NaN equal to itself, and would take the -0.0 below for a difference from 0.0.
    other.m[7] = NAN;
    EXPECT_TRUE(YGLMatrix4::notEquals(identity, other));
    EXPECT_TRUE(YGLMatrix4::notEquals(other, other)); // a NaN never equals itself
    other.m[7] = -0.0f;
    EXPECT_FALSE(YGLMatrix4::notEquals(identity, other));
}

} // namespace
