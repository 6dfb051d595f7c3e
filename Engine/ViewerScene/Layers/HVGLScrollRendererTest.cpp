/*
 * Exercises the scroll renderer through its property keys and direct calls: zoom limits and
 * reports, the desktop transform, invalidation bits, the revealed dock edge and virtual-cursor
 * pans. A recording delegate collects the reported zooms, so a test can tell a silent change from
 * a reported one. Separate tests check the edge-scroll zones and the pan speed functions, which
 * need no renderer instance.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLEdgeScrollZones.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Records what the scroll renderer reports.
class ScrollDelegateRecorder : public YObject, public HVGLScrollRendererDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void pointerMoved(YPoint) override {}
    void mouseButton(YPoint, int32_t, bool, bool) override {}
    void scrollWheel(YPoint, double) override {}
    void secondaryScroll(YPoint, double) override {}
    void dragStateChanged(bool) override {}
    void singleTap(YPoint) override {}
    void twoFingerTap(YPoint) override {}
    void doubleTap(YPoint) override {}
    void dockBounce(int32_t) override {}
    void zoomScaleChanged(float zoom) override { zooms.push_back(zoom); }
    void twoFingerPan(YGLPanEvent*) override {}
    void setSmoothFiltering(bool) override {}
    void layoutOverlays(YRect, uint32_t) override {}
    std::vector<float> zooms;
};

// Each test gets a fresh manager, renderer and recorder. The delegate is taken off the renderer
// before the manager stops, so the recorder is not the delegate during shutdown.
class HVGLScrollRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = YGLRenderManager::create();
        scroll = HVGLScrollRenderer::create(manager.get());
        delegate = YMake<ScrollDelegateRecorder>();
        scroll->setDelegate(delegate.get());
    }
    void TearDown() override
    {
        scroll->setDelegate(nullptr);
        manager->stop();
    }
    // Goes through the renderer's generic property entry, so the tests also cover how a key is
    // matched to its setting.
    void apply(int32_t key, YObject* value) { scroll->setValueForProperty(value, key); }
    void setMode(int32_t mode) { apply(HVGLScrollRenderer::kZoomModeKey, YNumber::numberWithInt(mode).get()); }
    void setFlag(int32_t key, bool on) { apply(key, YNumber::numberWithBool(on).get()); }
    // Where the desktop transform puts a content point.
    YPoint mapped(YPoint content, YSize viewport)
    {
        // The result is used without dividing by w, which suits a transform that only scales and
        // moves. The arithmetic is in floats, while the points hold doubles.
        YGLVector4 v(float(content.x), float(content.y), 0, 1);
        scroll->desktopTransform(viewport).transformVector(v);
        return {v.x, v.y};
    }

    YSmartPtr<YGLRenderManager> manager;
    YSmartPtr<HVGLScrollRenderer> scroll;
    YSmartPtr<ScrollDelegateRecorder> delegate;
};

TEST_F(HVGLScrollRendererTest, ZoomLimitsFollowTheFitScale)
{
    struct Case {
        const char* name;
        float contentsScale;
        bool cap, locked;
        float fit, minimum, maximum;
    };
    // The minimum is the fit, or 1 if capped and the fit is larger. The maximum is twice the
    // contents scale, or the fit if that is larger: scale 2 gives 4, while scale 1 with a fit of 3
    // gives 3. A lock sets both to the fit, whatever the cap says.
    const Case cases[] = {
        {"below one at contents scale 2", 2, false, false, 0.5f, 0.5f, 4.0f},
        {"above one, minimum capped at one", 1, true, false, 1.5f, 1.0f, 2.0f},
        {"above one, not capped", 1, false, false, 1.5f, 1.5f, 2.0f},
        {"above twice the contents scale", 1, false, false, 3.0f, 3.0f, 3.0f},
        {"locked to the fit", 2, true, true, 0.75f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->applyContentsScale(c.contentsScale);
        setFlag(HVGLScrollRenderer::kCapMinimumZoomKey, c.cap);
        setFlag(HVGLScrollRenderer::kFitLockedKey, c.locked);
        // Each case starts from the same zoom, so a zoom moved by the locked case cannot leak into
        // another.
        scroll->YGLScrollRenderTree::applyZoomScale(1.25f);
        scroll->zoomLimits(false, c.fit);
        EXPECT_FLOAT_EQ(scroll->minZoomScale(), c.minimum);
        EXPECT_FLOAT_EQ(scroll->maxZoomScale(), c.maximum);
        // Only a locked fit moves a free zoom without being forced.
        EXPECT_FLOAT_EQ(scroll->appliedZoomScale(), c.locked ? c.fit : 1.25f);
    }
}

TEST_F(HVGLScrollRendererTest, TheZoomFollowsTheFitWhenForcedOrOutsideFreeZoom)
{
    scroll->applyContentRect({0, 0, 400, 300});
    for (int32_t mode : {0, 1, 2, 3})
        for (bool force : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (force ? " forced" : ""));
            setMode(mode);
            scroll->YGLScrollRenderTree::applyZoomScale(1.0f);
            // Cleared after the mode and zoom are set up, so only what zoomLimits reports is
            // counted.
            delegate->zooms.clear();
            scroll->zoomLimits(force, 0.5f);
            bool follows = force || mode != 0;
            EXPECT_FLOAT_EQ(scroll->appliedZoomScale(), follows ? 0.5f : 1.0f);
            // The change is reported once (zoom × contents scale is the renderer's business).
            EXPECT_EQ(delegate->zooms, follows ? std::vector<float>{0.5f} : std::vector<float>{});
            // Following the fit also recentres: half of 400 × 300 is (200, 150).
            if (follows) EXPECT_EQ(scroll->appliedContentOffset(), (YPoint{200, 150}));
        }
    // A zoom already there is not reported again, and silence holds while reporting is off.
    delegate->zooms.clear();
    // The last pass left the zoom at 0.5. The two floats differ, so a tolerance, not equality,
    // decides that this is no change.
    scroll->zoomLimits(true, 0.5f + 0.000001f);
    setFlag(HVGLScrollRenderer::kReportZoomKey, false);
    // This zoom is far from 0.5 and forced, so only the switched-off reporting keeps the list
    // empty.
    scroll->zoomLimits(true, 2.0f);
    EXPECT_TRUE(delegate->zooms.empty());
}

TEST_F(HVGLScrollRendererTest, TheDesktopTransformOfEachZoomMode)
{
    scroll->applyFrame({0, 0, 200, 300});
    scroll->applyContentRect({0, 0, 100, 400});
    scroll->applyContentOffset({30, 70});
    YSize view = {200, 300};

    // Free and fit: the offset shows at the centre of the frame, scaled by the zoom about it.
    for (int32_t mode : {0, 1}) {
        setMode(mode);
        scroll->YGLScrollRenderTree::applyZoomScale(1.0f);
        EXPECT_EQ(mapped({30, 70}, view), (YPoint{100, 150}));
        scroll->YGLScrollRenderTree::applyZoomScale(2.0f);
        // Set again so that the check does not depend on what the zoom change did to the offset.
        scroll->applyContentOffset({30, 70});
        EXPECT_EQ(mapped({30, 70}, view), (YPoint{100, 150}));
        // Ten content points right of the offset at zoom 2 are 20 view points right of the centre:
        // 100 + 20 = 120.
        EXPECT_EQ(mapped({40, 70}, view), (YPoint{120, 150}));
    }
    // Stretch: the content fills the frame, each axis scaled alone.
    setMode(2);
    scroll->applyContentOffset({50, 200});
    EXPECT_EQ(mapped({0, 0}, view), (YPoint{0, 0}));
    // The axes scale by 200 / 100 = 2 and 300 / 400 = 0.75, so the far corner lands on the frame's
    // far corner.
    EXPECT_EQ(mapped({100, 400}, view), (YPoint{200, 300}));
    // Unscaled: a desktop taller than the frame keeps its top at the frame's top.
    setMode(3);
    scroll->YGLScrollRenderTree::applyZoomScale(1.0f);
    // With y up, the 400-point desktop runs from -100 to 300 in the frame, so content y 100 falls
    // at 0. Across, x 100 maps to 100, so the desktop lies against the left side and is not
    // centred.
    EXPECT_EQ(mapped({0, 400}, view), (YPoint{0, 300}));
    EXPECT_EQ(mapped({100, 100}, view), (YPoint{100, 0}));
}

// One to one and snapped to pixels, a centred desktop that fits its viewport lies on whole
// pixels and wholly inside it, whichever of the two is odd in either direction.
TEST_F(HVGLScrollRendererTest, ASnappedDesktopThatFitsStaysWhollyInsideTheViewport)
{
    struct Case {
        double viewWidth, viewHeight, width, height;
    };
    // A 900-point desktop in a 901-point view leaves half a point on each side, which has to
    // become a whole one. With equal odd sizes, such as 649 in 649, the centre itself is at a
    // half, and rounding it must not push the desktop out.
    const Case cases[] = {
        {1000, 649, 1000, 649}, {1300, 849, 1300, 849}, {901, 626, 900, 626}, {901, 627, 900, 627},
        {800, 600, 799, 599},   {777, 505, 776, 505},   {640, 480, 640, 480},
    };
    setMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.viewWidth << "x" << c.viewHeight);
        scroll->applyFrame({0, 0, c.viewWidth, c.viewHeight});
        scroll->applyContentRect({0, 0, c.width, c.height});
        // Called after the frame and content are set, since it recentres on the content it finds.
        scroll->setZoomDirect(1.0f);
        const YSize view = {c.viewWidth, c.viewHeight};
        const YPoint low = mapped({0, 0}, view), high = mapped({c.width, c.height}, view);
        EXPECT_EQ(low.x, std::round(low.x));
        EXPECT_EQ(low.y, std::round(low.y));
        // Compared exactly: at one to one the snap may move the desktop but must not stretch it.
        EXPECT_EQ(high.x - low.x, c.width);
        EXPECT_EQ(high.y - low.y, c.height);
        EXPECT_GE(low.x, 0);
        EXPECT_GE(low.y, 0);
        EXPECT_LE(high.x, c.viewWidth);
        EXPECT_LE(high.y, c.viewHeight);
    }
}

TEST_F(HVGLScrollRendererTest, SettingTheZoomDirectlyRecentresAndMarksOnlyARealChange)
{
    scroll->applyContentRect({0, 0, 640, 480});
    scroll->applyContentOffset({10, 10});
    scroll->YGLScrollRenderTree::applyZoomScale(1.0f);
    // Too small a step to count as a change, yet the offset still goes from (10, 10) to the
    // centre, (320, 240).
    scroll->setZoomDirect(1.000001f);
    EXPECT_EQ(scroll->appliedContentOffset(), (YPoint{320, 240}));
    scroll->zoomLimits(false, 0.5f);
    EXPECT_TRUE(delegate->zooms.empty());
    scroll->setZoomDirect(1.5f);
    // The direct zoom is reported from here, by an unforced zoomLimits. In free zoom the fit of
    // 0.5 is not taken, so the value reported is 1.5.
    scroll->zoomLimits(false, 0.5f);
    EXPECT_EQ(delegate->zooms, std::vector<float>{1.5f});
}

TEST_F(HVGLScrollRendererTest, InvalidationBitsAddUpAndANewFrameMarksTheOverlays)
{
    EXPECT_EQ(scroll->invalidationMask(), 0u);
    scroll->applyFrame({0, 0, 100, 100});
    EXPECT_EQ(scroll->invalidationMask(), HVGLScrollRenderer::kNewFrameFlags);
    apply(HVGLScrollRenderer::kInvalidateKey, YNumber::numberWithUnsignedInt(0x2000).get());
    // The bits of the new frame are still there beside 0x2000, so reading the mask did not clear
    // it.
    EXPECT_EQ(scroll->invalidationMask(), 0x29FFu);
    setFlag(HVGLScrollRenderer::kRefitOnFrameKey, true);
    scroll->applyFrame({0, 0, 100, 120});
    // Only this bit is tested, because the mask still holds the earlier ones.
    EXPECT_EQ(scroll->invalidationMask() & HVGLScrollRenderer::kRefitAtFitFlag, HVGLScrollRenderer::kRefitAtFitFlag);
}

TEST_F(HVGLScrollRendererTest, TheFirstRevealedDockEdgeStaysUntilCleared)
{
    // Writes the edge and reads it back through the same key, so each line below shows what was
    // kept, not what was asked for.
    auto edge = [this](int32_t value) {
        apply(HVGLScrollRenderer::kRevealedDockEdgeKey, YNumber::numberWithInt(value).get());
        return YCast<YNumber>(scroll->valueForProperty(HVGLScrollRenderer::kRevealedDockEdgeKey).get())->intValue();
    };
    EXPECT_EQ(edge(1), 1);
    EXPECT_EQ(edge(4), 1);
    EXPECT_EQ(edge(0), 0);
    EXPECT_EQ(edge(4), 4);
}

TEST(HVGLEdgeScrollZones, TheZoneAndSpeedOfAPointerNearAnEdge)
{
    struct Case {
        int64_t x, y;
        double vx, vy;
        uint8_t bits;
    };
    using Z = HVGLEdgeScrollZones;
    // The zones are 60 points deep and full speed is 30, falling evenly inward: 10 points from the
    // right edge gives 30 × 50 / 60 = 25. Left and top are positive, right and bottom negative.
    // The view's border counts as inside, so (1000, 600) is in two zones, and one coordinate
    // outside cancels both axes.
    const Case cases[] = {
        {30, 500, 15, 0, Z::kLeft},         // halfway into the left zone
        {500, 0, 0, -30, Z::kBottom},       // full speed at the bottom edge
        {500, 30, 0, -15, Z::kBottom},
        {500, 600, 0, 30, Z::kTop},
        {990, 300, -25, 0, Z::kRight},
        {0, 0, 30, -30, Z::kLeft | Z::kBottom},
        {1000, 600, -30, 30, Z::kRight | Z::kTop},
        {500, 300, 0, 0, 0},                // the middle scrolls nothing
        {-5, 10, 0, 0, 0},                  // left of the view: no zone at all
        {30, 601, 0, 0, 0},                 // above the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
        Z zones = Z::compute(c.x, c.y, 1000, 600);
        // The share of full speed is worked out in single precision.
        EXPECT_NEAR(zones.vx, c.vx, 1e-5);
        EXPECT_NEAR(zones.vy, c.vy, 1e-5);
        EXPECT_EQ(zones.bits, c.bits);
    }
    // At the zone's inner edge the speed is zero, negative, with the zone still marked.
    Z inner = Z::compute(500, 60, 1000, 600);
    // Negative zero compares equal to zero, so the sign needs its own check.
    EXPECT_EQ(inner.vy, 0.0);
    EXPECT_TRUE(std::signbit(inner.vy));
    EXPECT_EQ(inner.bits, Z::kBottom);
}

TEST(HVGLScrollRendererPan, VelocitiesAndTheVirtualCursorsAcceleration)
{
    // Each axis is treated alone: a speed under 50 becomes 0, exactly 50 is kept, and anything
    // beyond 3000 is cut to 3000 with its sign.
    EXPECT_EQ(HVGLScrollRenderer::adjustedPanVelocity({40, -40}), (YPoint{0, 0}));
    EXPECT_EQ(HVGLScrollRenderer::adjustedPanVelocity({50, -49.9}), (YPoint{50, 0}));
    EXPECT_EQ(HVGLScrollRenderer::adjustedPanVelocity({3500, -5000}), (YPoint{3000, -3000}));
    // A limit belongs to the faster step: 99 still gives 1, while 100 gives 1.5. Past the last
    // limit the factor stays at 4.
    const std::pair<double, double> factors[] = {{0, 1.0},    {99, 1.0},    {100, 1.5},  {299, 1.5},
                                                 {300, 2.0},  {600, 2.5},   {1000, 3.0}, {1500, 3.5},
                                                 {2499, 3.5}, {2500, 4.0}, {9000, 4.0}};
    for (auto [speed, factor] : factors)
        EXPECT_DOUBLE_EQ(HVGLScrollRenderer::accelerationFactor(speed), factor) << "speed " << speed;
}

TEST_F(HVGLScrollRendererTest, AVirtualCursorPanMovesTheCursorByTheAcceleratedStepOverTheZoom)
{
    scroll->applyFrame({0, 0, 400, 300});
    scroll->applyContentRect({0, 0, 1000, 800});
    setFlag(HVGLScrollRenderer::kVirtualCursorModeKey, true);
    apply(HVGLScrollRenderer::kVirtualCursorKey, YGLYPointValue::create({100, 100}).get());
    scroll->YGLScrollRenderTree::applyZoomScale(2.0f);
    scroll->panBegan();
    // Speed 200 has the factor 1.5, so the step is 1.5 × 10 / 2 = 7.5.
    scroll->panChanged({10, 0}, {200, 0});
    EXPECT_EQ(scroll->virtualCursor(), (YPoint{107.5, 100}));
    // A step that moves less than a point is kept for later.
    scroll->panChanged({11, 1}, {40, 40});
    EXPECT_EQ(scroll->virtualCursor(), (YPoint{107.5, 100}));
    // Both axes count from their last used translation: x gives (13 - 10) / 2 = 1.5 and y gives
    // (-4 - 0) / 2 = -2. The pan's y runs down and the cursor's up, so the cursor rises to 102.
    scroll->panChanged({13, -4}, {40, 40});
    EXPECT_EQ(scroll->virtualCursor(), (YPoint{109, 102}));
}

} // namespace
