/*
 * Tests a scroll view that can be tilted and turned by driving it through the fixture's render
 * manager and reading its state back. Angles go in as properties applied at once, gestures as pan
 * events each followed by a frame, and time either as explicit step calls or as a fake clock moved
 * past an animation. The expected values are worked out in the tests from drag distances, speeds
 * or an equivalent GLM matrix, so a changed constant in the view shows up as a wrong number.
 */
#include "ZoduDideruz/GLToolkit/YGLRotateRenderTree.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLBoolValue.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace {

class YGLRotateRenderTreeTest : public halvane::test::RenderManagerFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because the tree is created on manager. The closing
        // frame applies the submitted frame, content rectangle and offset, so the tests start from
        // offset (500, 500), the middle of the content.
        RenderManagerFixture::SetUp();
        tree = YGLRotateRenderTree::create(manager.get());
        tree->setFrame({0, 0, 400, 300});
        tree->setContentRect({0, 0, 1000, 1000});
        tree->setContentOffset({500, 500});
        frame();
    }
    void apply(YObject* value, int32_t key) { manager->applyPropertyNow(tree.get(), value, key); }
    // The translation is the total since the pan began, not the change since the last event. The
    // frame afterwards applies what the event submitted, so a test can read the offset right away.
    // The location stays at the middle of the 400 by 300 frame.
    void pan(int32_t state, int64_t touches, double tx, double ty, double vx = 0, double vy = 0)
    {
        tree->handleEvent(YGLPanEvent::create(state, touches, 200, 150, tx, ty, vx, vy).get());
        frame();
    }

    halvane::test::FakeClock clock;
    YSmartPtr<YGLRotateRenderTree> tree;
};

TEST_F(YGLRotateRenderTreeTest, TiltIsClampedIntoItsLimitsAndTurnWrappedIntoOneTurn)
{
    struct Case {
        int32_t key;
        float value;
        float expected;
    };
    // Turn values wrap by whole turns: 7 - 2π = 0.716815 and -1 + 2π = 5.283185, while -20 needs
    // four turns added to become 5.132741. Tilt is cut at a different limit on either side, and
    // 0.5 lies between them.
    const Case cases[] = {
        {YGLRotateRenderTree::kTiltAngleKey, 2.0f, 0.959915f},
        {YGLRotateRenderTree::kTiltAngleKey, -2.0f, -1.39624f},
        {YGLRotateRenderTree::kTiltAngleKey, 0.5f, 0.5f},
        {YGLRotateRenderTree::kTurnAngleKey, 7.0f, 0.716815f},
        {YGLRotateRenderTree::kTurnAngleKey, -1.0f, 5.283185f},
        {YGLRotateRenderTree::kTurnAngleKey, 3.0f, 3.0f},
        {YGLRotateRenderTree::kTurnAngleKey, -20.0f, float(-20 + 4 * 2 * M_PI)},
    };
    for (const Case& c : cases) {
        apply(number(c.value).get(), c.key);
        float got = c.key == YGLRotateRenderTree::kTiltAngleKey ? tree->tiltAngle() : tree->turnAngle();
        EXPECT_NEAR(got, c.expected, 1e-5) << "key " << c.key << " set to " << c.value;
    }
    // No value: 0 for both angles and rotation off.
    apply(nullptr, YGLRotateRenderTree::kTiltAngleKey);
    apply(nullptr, YGLRotateRenderTree::kTurnAngleKey);
    apply(nullptr, YGLRotateRenderTree::kRotationEnabledKey);
    EXPECT_EQ(tree->tiltAngle(), 0);
    EXPECT_EQ(tree->turnAngle(), 0);
    EXPECT_FALSE(tree->isRotationEnabled());
    // Without both clamp flags the tilt is stored as given.
    tree->clampsMinimum = false;
    // Clearing the minimum flag alone lifts the upper limit too, so 2.0 is kept although it lies
    // above 0.959915.
    apply(number(2.0f).get(), YGLRotateRenderTree::kTiltAngleKey);
    EXPECT_FLOAT_EQ(tree->tiltAngle(), 2.0f);
}

TEST_F(YGLRotateRenderTreeTest, OneFingerPansRotateAndTwoFingerPansScroll)
{
    apply(number(0.3f).get(), YGLRotateRenderTree::kTiltAngleKey);
    apply(number(1.0f).get(), YGLRotateRenderTree::kTurnAngleKey);
    // One finger, 60 to the right and 30 up, on a frame whose shorter side is 300.
    const double k = M_PI / 600;
    // State 0 begins a pan, 1 moves it and 2 ends it. The factor k spreads a quarter turn over the
    // 300 units of the shorter side, so 60 units give 0.314 and the turn goes from 1.0 to about
    // 0.686.
    pan(0, 1, 0, 0);
    EXPECT_TRUE(tree->isTracking());
    pan(1, 1, 60, 30, 100, 50);
    EXPECT_NEAR(tree->turnAngle(), 1.0 - 60 * k, 1e-5) << "a drag to the right turns back with direction -1";
    EXPECT_NEAR(tree->tiltAngle(), 0.3 + 30 * k, 1e-5);
    EXPECT_DOUBLE_EQ(tree->angularVelocity().x, 0.2 * 50);
    EXPECT_DOUBLE_EQ(tree->angularVelocity().y, -1 * 0.2 * 100);
    // A second finger mid-rotation does not hand the rest of the gesture to the scrolling.
    pan(1, 2, 90, 30);
    EXPECT_NEAR(tree->turnAngle(), 1.0 - 90 * k, 1e-5);
    pan(2, 2, 90, 30);
    EXPECT_FALSE(tree->isTracking());
    EXPECT_EQ(tree->contentOffset().x, 500);
    EXPECT_EQ(tree->contentOffset().y, 500);

    // Two fingers scroll, with the vertical translation turned over: the offset follows.
    float turn = tree->turnAngle();
    pan(0, 2, 0, 0);
    // This pan began with two fingers, so it moves the offset by the drag distance: 500 - 40 = 460
    // in x and 500 - 20 = 480 in y.
    pan(1, 2, 40, 20);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 460);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 480);
    // The pan keeps scrolling even if a finger lifts, until it ends.
    pan(1, 1, 50, 20);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 450);
    pan(2, 1, 50, 20);
    EXPECT_FLOAT_EQ(tree->turnAngle(), turn);
    EXPECT_FALSE(tree->isTracking());

    // With rotation off one finger scrolls too.
    tree->setRotationEnabled(false);
    pan(0, 1, 0, 0);
    pan(1, 1, 10, 0);
    pan(2, 1, 10, 0);
    EXPECT_FLOAT_EQ(tree->turnAngle(), turn);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 440);
    // Three fingers without a rotation in progress do nothing.
    tree->setRotationEnabled(true);
    pan(0, 3, 0, 0);
    pan(1, 3, 10, 10);
    EXPECT_FALSE(tree->isTracking());
    EXPECT_FLOAT_EQ(tree->turnAngle(), turn);
}

TEST_F(YGLRotateRenderTreeTest, AfterAFlickTheTurnCoastsWithAConstantDecelerationAndStopsAtZero)
{
    apply(number(2).get(), YGLSceneObject::kContentsScaleKey);
    apply(number(0.0f).get(), YGLRotateRenderTree::kTurnAngleKey);
    // A fast flick to the left: the velocity is limited to contents scale × 500.
    pan(0, 1, 0, 0);
    // A speed of -8000 would give -1 × 0.2 × -8000 = 1600, so the 1000 expected here can come from
    // the limit alone.
    pan(1, 1, -30, 0, -8000, 0);
    EXPECT_DOUBLE_EQ(tree->angularVelocity().y, 1000);
    EXPECT_TRUE(tree->step({0, 0}, 0.1f)) << "tracking";
    pan(2, 1, -30, 0);
    double expectedTurn = tree->turnAngle();
    double v = 1000;
    int steps = 0;
    while (tree->step({0, 0}, 0.1f)) {
        // The turn advances with the speed held before braking: the first step adds 0.1 × 1000 ×
        // 0.01 = 1 radian and then lowers the speed to 880. The nine steps add 4.68, which with
        // the 0.157 of the drag stays below one turn.
        expectedTurn += 0.1 * v * 0.01;
        v = std::max(0.0, v - 0.1 * 1200);
        ++steps;
        ASSERT_NEAR(tree->angularVelocity().y, v, 1e-3) << "step " << steps;
        ASSERT_NEAR(tree->turnAngle(), std::fmod(expectedTurn, 2 * M_PI), 1e-4) << "step " << steps;
        ASSERT_LT(steps, 20);
    }
    // 1000 / 120 per step: the ninth reaches 0 exactly; the tilt never coasted.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(tree->angularVelocity().y, 0);
    EXPECT_EQ(tree->angularVelocity().x, 0);
}

TEST_F(YGLRotateRenderTreeTest, TheChildrenSeeTheContentPlaneFromTheCameraAsGLMBuildsIt)
{
    apply(number(-0.7f).get(), YGLRotateRenderTree::kTiltAngleKey);
    apply(number(0.4f).get(), YGLRotateRenderTree::kTurnAngleKey);
    apply(number(1.5f).get(), YGLScrollRenderTree::kZoomScaleKey);
    apply(YGLYPointValue::create({420, 610}).get(), YGLScrollRenderTree::kContentOffsetKey);
    tree->setFrame({30, 20, 400, 300});
    tree->setContentRect({0, 0, 1000, 800});
    frame();
    YGLPrepareInfo info(false, {0, 0, 640, 480}, {0, 0, 640, 480}, 1, YGLMatrix4::identity());
    tree->prepare(&info);

    const float ox = 420, oz = 610, v = 640, s = 1.5f * 2 / 800;
    // GLM multiplies on the right, so a point meets the last call first: the offset (420, 610)
    // becomes the origin, then come the scale of 0.00375, the turn, the tilt and the move back
    // under the camera. Up is +z because the camera looks straight down the y axis, and an up
    // vector along the view direction gives no usable basis.
    glm::mat4 m = glm::lookAt(glm::vec3(ox, 3, oz), glm::vec3(ox, 0, oz), glm::vec3(0, 0, 1));
    m = glm::translate(m, glm::vec3(ox - 30 / v, 0, 20 / v + oz));
    // The toolkit's rotations turn the other way from GLM's (its matrix tests hold it so).
    m = glm::rotate(m, 0.7f, glm::vec3(1, 0, 0));
    m = glm::rotate(m, -0.4f, glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(s));
    m = glm::translate(m, glm::vec3(-ox, 0, -oz));
    const float* expected = glm::value_ptr(m);
    // Elements larger than 1 get a relative tolerance, smaller ones an absolute 1e-4.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(tree->childrenMatrix().m[i], expected[i], 1e-4f * std::max(1.0f, std::fabs(expected[i])))
            << "element " << i;
}

TEST_F(YGLRotateRenderTreeTest, SettingTheZoomLeavesTheOffsetAndFocusingOnABoxAnimatesBoth)
{
    apply(YGLYPointValue::create({900, 950}).get(), YGLScrollRenderTree::kContentOffsetKey);
    tree->setMinZoomScale(0.5f);
    tree->setMaxZoomScale(4);
    tree->setZoomScale(40);
    frame();
    EXPECT_FLOAT_EQ(tree->zoomScale(), 4);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 900);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 950);

    apply(number(0.5f).get(), YGLRotateRenderTree::kTiltAngleKey);
    apply(number(float(M_PI)).get(), YGLRotateRenderTree::kTurnAngleKey);
    // Box 100 wide, 50 high, 300 deep at (200, 0, 100): zoom min(1000 / 150, 1000 / 350).
    tree->focusOnBox({200, 0, 100, 100, 50, 300}, 0.5f, 0);
    frame();
    // Moves past the 0.5 of the animation so that its end values are read. The height counts in
    // both sums, 100 + 50 and 300 + 50, and the larger one decides the zoom, 2.857. The offset
    // aims at the middle of the box, x = 200 + 50 and z = 100 + 150, with tan(0.5) × 50 = 27.3
    // added to the second for the tilt.
    clock.advanceSeconds(0.6);
    manager->stepTransactions();
    EXPECT_NEAR(tree->zoomScale(), 1000.0 / 350, 1e-4);
    EXPECT_NEAR(tree->contentOffset().x, 250, 1e-4);
    EXPECT_NEAR(tree->contentOffset().y, 250 + std::tan(0.5) * 50, 1e-4);
}

} // namespace
