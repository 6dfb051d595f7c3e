#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Opens the indicator update to the tests.
class OpenScrollTree : public YGLScrollRenderTree {
public:
    using YGLScrollRenderTree::updateIndicator;
};

class YGLScrollRenderTreeTest : public halvane::test::RenderManagerFixture {
protected:
    void SetUp() override
    {
        RenderManagerFixture::SetUp();
        tree = YMake<OpenScrollTree>();
        tree->setDefaultsFromRenderManager(manager.get());
    }
    // A 500 × 500 view over content from 0 to size, showing the given offset.
    void setUpContent(double width, double height, YPoint offset)
    {
        tree->setFrame({0, 0, 500, 500});
        tree->setContentRect({0, 0, width, height});
        tree->setContentOffset(offset);
        frame();
    }
    void applyNow(YObject* value, int32_t key) { manager->applyPropertyNow(tree.get(), value, key); }
    void applyZoom(float zoom) { applyNow(number(zoom).get(), YGLScrollRenderTree::kZoomScaleKey); }
    void applyVelocity(YPoint v) { applyNow(YGLYPointValue::create(v).get(), YGLScrollRenderTree::kVelocityKey); }
    void send(YGLHiLevelEvent* event) { tree->handleEvent(event); }

    halvane::test::FakeClock clock;
    YSmartPtr<OpenScrollTree> tree;
};

TEST(YGLScrollRenderTreeAxisTest, ElasticOffsetPullsInsideHalfTheWayAndNeverFarBeyondTheCentre)
{
    struct Case {
        double offset;
        bool elastic;
        double length;
        double expected;
    };
    const Case cases[] = {
        {200, false, 1000, 250},  // beyond the start: the view's edge goes to the content's
        {200, true, 1000, 225},   // half the way
        {225, true, 1000, 237.5}, // and half again
        {400, true, 1000, 400},   // inside: stays
        {900, false, 1000, 750},  // beyond the end
        {100, false, 300, 150},   // content narrower than the view: its centre
        {100, true, 300, 125},
        {2500, true, 1000, 1400}, // half the way to 750 is 1625, cut to 0.9 × 1000 past the centre
        {-9000, true, 1000, -400},
        {7, true, 0, 0}, // empty content: its origin, nothing divided
    };
    for (const Case& c : cases) {
        double o = c.offset;
        YGLScrollRenderTree::elasticOffset(o, c.elastic, 0, c.length, 500, 1);
        EXPECT_DOUBLE_EQ(o, c.expected) << "from " << c.offset << (c.elastic ? " elastic" : "");
    }
    // A view of zero size divides nothing either.
    double o = 3;
    YGLScrollRenderTree::elasticOffset(o, true, 0, 1000, 0, 0);
    EXPECT_TRUE(std::isfinite(o));
}

TEST_F(YGLScrollRenderTreeTest, TheZoomSpringsBackFromAboveItsMaximumWithinTwoSteps)
{
    setUpContent(5000, 5000, {2500, 2500});
    applyZoom(12);
    EXPECT_TRUE(tree->step({500, 500}, 0.016f));
    EXPECT_FLOAT_EQ(tree->zoomScale(), 10.08f);
    EXPECT_TRUE(tree->step({500, 500}, 0.016f));
    EXPECT_FLOAT_EQ(tree->zoomScale(), 10.0f);
    EXPECT_FALSE(tree->step({500, 500}, 0.016f));

    // Below the minimum it grows back; without elastic zooming it is clamped and still.
    applyZoom(0.05f);
    tree->step({500, 500}, 0.016f);
    EXPECT_FLOAT_EQ(tree->zoomScale(), 0.05f * 1.16f);
    tree->setElasticZooming(false);
    frame();
    EXPECT_FALSE(tree->step({500, 500}, 0.016f));
    EXPECT_FLOAT_EQ(tree->zoomScale(), 0.1f);
}

TEST_F(YGLScrollRenderTreeTest, AZoomGestureRubberBandsPastTheLimitsAndEndsTracking)
{
    setUpContent(1000, 1000, {500, 500});
    tree->setMinZoomScale(0.1f);
    tree->setMaxZoomScale(10);
    frame();
    struct Case {
        float scale;
        float expected;
    };
    const Case cases[] = {{0.05f, 0.075f}, {2, 2}, {14, 12}, {100, 30}, {0.001f, 0.0505f}};
    for (const Case& c : cases) {
        send(YGLZoomEvent::create(0, 2, 250, 250, 1, 0).get());
        EXPECT_TRUE(tree->isTracking());
        EXPECT_TRUE(tree->isZooming());
        send(YGLZoomEvent::create(1, 2, 250, 250, c.scale, 0).get());
        EXPECT_FLOAT_EQ(tree->zoomScale(), c.expected) << "scale " << c.scale;
        send(YGLZoomEvent::create(2, 2, 250, 250, c.scale, 0).get());
        EXPECT_FALSE(tree->isTracking());
        EXPECT_FALSE(tree->isZooming());
        frame();
        applyZoom(1);
    }
}

TEST_F(YGLScrollRenderTreeTest, AZoomAboutAFocusPointKeepsThatPointInPlace)
{
    setUpContent(1000, 1000, {500, 500});
    // The view point (350, 300) shows content (600, 550) at zoom 1.
    tree->setFocusPoint({350, 300});
    frame();
    EXPECT_DOUBLE_EQ(tree->focusPoint().x, 600);
    EXPECT_DOUBLE_EQ(tree->focusPoint().y, 550);
    send(YGLZoomEvent::create(0, 2, 350, 300, 1, 0).get());
    send(YGLZoomEvent::create(1, 2, 350, 300, 2, 0).get());
    frame();
    // At zoom 2 the offset is 600 + (500 - 600) / 2: the focus is still drawn at (350, 300).
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 550);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 525);
    EXPECT_DOUBLE_EQ(250 + 2 * (600 - tree->contentOffset().x), 350);

    // A point outside the content clears the focus; so does one on the far edge (half open).
    tree->setFocusPoint({-2000, 0});
    EXPECT_DOUBLE_EQ(tree->focusPoint().x, -1);
    EXPECT_DOUBLE_EQ(tree->focusPoint().y, -1);
    EXPECT_FALSE(tree->hasFocusPoint());
}

TEST_F(YGLScrollRenderTreeTest, InertiaDecaysByATenthAStepAndStopsAtTheFirstStepOfAPixelOrLess)
{
    setUpContent(10000, 10000, {5000, 5000});
    applyVelocity({100, 0});
    const double moves[] = {1.44, 1.296, 1.1664, 1.04976, 0.944784};
    double previous = 5000;
    for (int i = 0; i < 5; ++i) {
        bool moving = tree->step({500, 500}, 0.016f);
        EXPECT_EQ(moving, i < 4) << "step " << i + 1;
        EXPECT_NEAR(tree->contentOffset().x - previous, moves[i], 1e-6) << "step " << i + 1;
        previous = tree->contentOffset().x;
        if (i == 0) EXPECT_DOUBLE_EQ(tree->velocity().x, 90);
    }
    EXPECT_DOUBLE_EQ(tree->velocity().x, 0);
    EXPECT_TRUE(tree->isSettled());
    EXPECT_FALSE(tree->step({500, 500}, 0.016f));

    // Without pixel alignment it runs until the velocity itself is 1 or less.
    tree->pixelAligned = false;
    applyVelocity({100, 0});
    int steps = 0;
    while (tree->step({500, 500}, 0.016f)) ++steps;
    EXPECT_EQ(steps, 43); // 100 × 0.9^44 < 1 < 100 × 0.9^43
}

TEST_F(YGLScrollRenderTreeTest, WhileTrackingTheStepAsksForFramesAndMovesNothing)
{
    setUpContent(1000, 1000, {100, 100}); // beyond the start: would settle
    applyVelocity({500, 500});
    send(YGLPanEvent::create(0, 1, 250, 250, 0, 0, 0, 0).get());
    frame();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tree->step({500, 500}, 0.016f));
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 100);
    EXPECT_DOUBLE_EQ(tree->velocity().x, 500);
}

TEST_F(YGLScrollRenderTreeTest, APanMovesAgainstTheFingerElasticallyAndCoastsAfterwards)
{
    setUpContent(2000, 2000, {1000, 1000});
    applyZoom(2);
    send(YGLPanEvent::create(0, 1, 250, 250, 0, 0, 0, 0).get());
    // Right by 100 and up by 40 (y is start minus current): the content follows the finger.
    send(YGLPanEvent::create(1, 1, 350, 290, 100, 40, 300, 60).get());
    frame();
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 950);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 1020);
    EXPECT_DOUBLE_EQ(tree->velocity().x, -600);
    EXPECT_DOUBLE_EQ(tree->velocity().y, 120);
    // Far past the left edge the offset stops half the way there.
    send(YGLPanEvent::create(1, 1, 350, 290, 2000, 0, 0, 0).get());
    frame();
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, (125 + 0.0) / 2);
    send(YGLPanEvent::create(1, 1, 350, 290, 100, 40, 300, 60).get());
    send(YGLPanEvent::create(2, 1, 350, 290, 100, 40, 0, 0).get());
    frame();
    EXPECT_FALSE(tree->isTracking());
    EXPECT_TRUE(tree->step({500, 500}, 0.016f));
    EXPECT_NEAR(tree->contentOffset().x, 950 + 0.016 * -540 / 2, 1e-6);
    EXPECT_FALSE(tree->isSettled());

    // A change without a began pan is ignored, as are other states.
    YPoint before = tree->contentOffset();
    send(YGLPanEvent::create(1, 1, 0, 0, 300, 300, 0, 0).get());
    send(YGLPanEvent::create(3, 1, 0, 0, 300, 300, 0, 0).get());
    frame();
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, before.x);
}

TEST_F(YGLScrollRenderTreeTest, AFixedAxisDoesNotMoveWhenTheContentFitsAndTheTreeDoesNotAlwaysScrollIt)
{
    setUpContent(2000, 300, {1000, 150});
    tree->alwaysScrollsVertically = false;
    send(YGLPanEvent::create(0, 1, 0, 0, 0, 0, 0, 0).get());
    send(YGLPanEvent::create(1, 1, 0, 0, 10, 50, 100, 100).get());
    frame();
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 990);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 150);
    EXPECT_DOUBLE_EQ(tree->velocity().y, 0);
}

TEST_F(YGLScrollRenderTreeTest, ReleasedOutsideTheContentItSettlesBackInAndStops)
{
    setUpContent(1000, 1000, {100, 500});
    int steps = 0;
    while (tree->step({500, 500}, 0.016f) && steps < 1000) ++steps;
    EXPECT_LT(steps, 100);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 250);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 500);
    // Without elasticity the same step clamps at once and is still.
    applyNow(YGLYPointValue::create({100, 900}).get(), YGLScrollRenderTree::kContentOffsetKey);
    tree->setElasticScrolling(false);
    frame();
    EXPECT_FALSE(tree->step({500, 500}, 0.016f));
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 250);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 750);
}

TEST_F(YGLScrollRenderTreeTest, SetZoomScaleClampsOffsetAndZoomByTheLimitsRule)
{
    setUpContent(1000, 1000, {100, 900});
    tree->setZoomScale(2);
    frame();
    EXPECT_FLOAT_EQ(tree->zoomScale(), 2);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 125);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 875);
    // A minimum above the maximum: the maximum is tested first.
    tree->setMinZoomScale(5);
    tree->setMaxZoomScale(3);
    tree->setZoomScale(4);
    frame();
    EXPECT_FLOAT_EQ(tree->zoomScale(), 3);
    tree->setZoomScale(1);
    frame();
    EXPECT_FLOAT_EQ(tree->zoomScale(), 5);
}

TEST_F(YGLScrollRenderTreeTest, AFrameOnAnEmptyContentBecomesTheContentAndAZeroFrameStaysFinite)
{
    tree->setFrame({10, 20, 400, 300});
    frame();
    EXPECT_EQ(tree->contentRect().x, 10);
    EXPECT_EQ(tree->contentRect().width, 400);
    EXPECT_EQ(tree->contentRect().height, 300);
    EXPECT_DOUBLE_EQ(tree->contentOffset().x, 210);
    EXPECT_DOUBLE_EQ(tree->contentOffset().y, 170);
    // A content already set is kept.
    tree->setFrame({0, 0, 100, 100});
    frame();
    EXPECT_EQ(tree->contentRect().width, 400);

    YSmartPtr<YGLScrollRenderTree> empty = YGLScrollRenderTree::create(manager.get());
    empty->setFrame({0, 0, 0, 0});
    frame();
    manager->applyPropertyNow(empty.get(), YGLYPointValue::create({30, 40}).get(), YGLScrollRenderTree::kVelocityKey);
    manager->applyPropertyNow(empty.get(), number(0).get(), YGLScrollRenderTree::kZoomScaleKey);
    for (int i = 0; i < 3; ++i) empty->step({0, 0}, 0.016f);
    empty->setFocusPoint({1, 1});
    empty->handleEvent(YGLPanEvent::create(0, 1, 0, 0, 0, 0, 0, 0).get());
    frame();
    empty->handleEvent(YGLPanEvent::create(1, 1, 0, 0, 50, 50, 10, 10).get());
    frame();
    EXPECT_TRUE(std::isfinite(empty->contentOffset().x));
    EXPECT_TRUE(std::isfinite(empty->contentOffset().y));
    EXPECT_TRUE(std::isfinite(empty->zoomScale()));
    EXPECT_FALSE(empty->hasFocusPoint());
}

TEST_F(YGLScrollRenderTreeTest, ThePreparePassDrawsContentPointsAboutTheViewCentre)
{
    setUpContent(2000, 2000, {700, 600});
    applyZoom(1.5f);
    YSmartPtr<YGLSprite> child = YGLSprite::create(manager.get());
    child->setFrame({0, 0, 10, 10});
    tree->addChild(child.get());
    frame();
    // Drawn into the current target: the view is the pass's viewport.
    YGLPrepareInfo info(false, {0, 0, 500, 500}, {0, 0, 500, 500}, 1, YGLMatrix4::identity());
    info.parentWorldMatrix = YGLMatrix4::identity();
    tree->prepare(&info);
    const YGLMatrix4& m = tree->contentMatrix();
    for (YPoint p : {YPoint{700, 600}, YPoint{0, 0}, YPoint{731, 587}}) {
        YGLVector4 v{float(p.x), float(p.y), 0, 1};
        m.transformVector(v);
        EXPECT_NEAR(v.x, 250 + 1.5 * (p.x - 700), 1e-3);
        EXPECT_NEAR(v.y, 250 + 1.5 * (p.y - 600), 1e-3);
    }
    // Settled: whole-pixel translations even for a fractional offset.
    applyNow(YGLYPointValue::create({700.4, 600.6}).get(), YGLScrollRenderTree::kContentOffsetKey);
    tree->prepare(&info);
    EXPECT_FLOAT_EQ(tree->contentMatrix().m[12], std::round(250 - 700.4f) + std::round(700.4f) - 1.5f * std::round(700.4f));
}

TEST_F(YGLScrollRenderTreeTest, IndicatorKnobsFollowTheOffsetAndShrinkAtAnOvershoot)
{
    tree->setIndicatorMargins({0, 0, 0, 0});
    setUpContent(1000, 2000, {500, 1000});
    tree->setVerticalIndicatorBitmap(halvane::test::sizedBitmap(8, 12, kYBitmapFormatRGBA32).get());
    tree->setHorizontalIndicatorBitmap(halvane::test::sizedBitmap(12, 8, kYBitmapFormatRGBA32).get());
    frame();
    YGLScrollBar* v = tree->verticalIndicator();
    YGLScrollBar* h = tree->horizontalIndicator();
    ASSERT_TRUE(v && h);
    EXPECT_EQ(v->appliedFrame().height, 500);
    struct Case {
        double offsetY;
        double knob;
        double start;
    };
    // Track 500 - 8, view 500 over 2000: knob 123; fraction (offset - 250) / 1500.
    const double A = 492, k = A * 500 / 2000;
    const Case cases[] = {
        {1000, k, (A - k) * 0.5 + 8},
        {250, k, 8},                         // at the start
        {100, k - 2 * (A - k) * 0.1, 8},     // 150 before the start: shrinks by twice the overshoot
        {1750, k, A + 8 - k},                // at the end
        {1900, k - 2 * (A - k) * 0.1, 0},    // past the end: the knob's end stays put
        {-5000, 12, 8},                      // never below the bitmap's length
    };
    for (const Case& c : cases) {
        applyNow(YGLYPointValue::create({500, c.offsetY}).get(), YGLScrollRenderTree::kContentOffsetKey);
        tree->updateIndicator(v, false, 8);
        double start = c.start == 0 ? A + 8 - c.knob : c.start;
        EXPECT_NEAR(v->appliedKnobLength(), c.knob, 1e-3) << "offset " << c.offsetY;
        EXPECT_NEAR(v->appliedKnobOffset(), start, 1e-3) << "offset " << c.offsetY;
    }
    // Horizontal: content twice the view's width, at the start.
    applyZoom(1);
    applyNow(YGLYPointValue::create({250, 1000}).get(), YGLScrollRenderTree::kContentOffsetKey);
    tree->updateIndicator(h, false, 8);
    EXPECT_NEAR(h->appliedKnobLength(), 492 * 0.5, 1e-3);
    EXPECT_NEAR(h->appliedKnobOffset(), 0, 1e-3);
    // Contents scale 2: the length is in texture pixels, the offset in points.
    applyNow(number(2).get(), YGLSceneObject::kContentsScaleKey);
    tree->updateIndicator(h, false, 8);
    EXPECT_NEAR(h->appliedKnobLength(), 492, 1e-3);
}

TEST_F(YGLScrollRenderTreeTest, IndicatorsFadeInWhileTrackingAndOutWhenTheMotionEnds)
{
    setUpContent(1000, 2000, {500, 1000});
    tree->setVerticalIndicatorBitmap(halvane::test::sizedBitmap(8, 12, kYBitmapFormatRGBA32).get());
    frame();
    YGLScrollBar* v = tree->verticalIndicator();
    EXPECT_FLOAT_EQ(v->appliedAlpha(), 0);
    send(YGLPanEvent::create(0, 1, 0, 0, 0, 0, 0, 0).get());
    frame();
    tree->updateIndicator(v, true, 0);
    frame();
    clock.advanceSeconds(0.05);
    manager->stepTransactions();
    EXPECT_NEAR(v->appliedAlpha(), 0.5f, 0.05f);
    clock.advanceSeconds(0.06);
    manager->stepTransactions();
    EXPECT_FLOAT_EQ(v->appliedAlpha(), 1);
    // Still moving after the release: it stays; once still it fades out over half a second.
    send(YGLPanEvent::create(2, 1, 0, 0, 0, 0, 0, 0).get());
    frame();
    tree->updateIndicator(v, true, 0);
    frame();
    EXPECT_FLOAT_EQ(v->appliedAlpha(), 1);
    tree->updateIndicator(v, false, 0);
    frame();
    clock.advanceSeconds(0.25);
    manager->stepTransactions();
    EXPECT_NEAR(v->appliedAlpha(), 0.5f, 0.05f);
    clock.advanceSeconds(0.26);
    manager->stepTransactions();
    EXPECT_FLOAT_EQ(v->appliedAlpha(), 0);
}

} // namespace
