/*
 * Checks the geometry, drawn pixels and input handling of progress bars, sliders and discrete
 * sliders. The fixtures build a control with fixed sizes, so that each expected position can be
 * worked out by hand, and two tests also compare the drawing with a picture computed in Python. In
 * the slider tests a Recorder turns callbacks into lines of a shared log, which a test empties
 * with takeLog() before the gesture it wants to look at. A slider's value() can be read straight
 * after a call, while the thumb's applied frame is read after a frame has run.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLDiscreteSlider.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLProgressBar.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLSlider.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

const std::array<uint8_t, 4> kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
                             kYellow = {240, 220, 40, 255}, kWhite = {250, 250, 250, 255};

// Four bands of six columns over `height` rows, the lower half at half brightness.
YSmartPtr<YBitmap> fourBands(int height)
{
    YSmartPtr<YBitmap> bitmap = stripedBitmap({kRed, kGreen, kBlue, kYellow}, {6, 6, 6, 6}, height);
    for (int64_t y = height / 2; y < height; ++y)
        for (int64_t x = 0; x < 24; ++x) {
            uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
            // Only the three colour bytes are halved, so alpha stays 255. Red 220, 30, 30 becomes
            // 110, 15, 15, which the progress bar test looks for.
            for (int i = 0; i < 3; ++i)
                p[i] = uint8_t(p[i] / 2);
        }
    return bitmap;
}

class Recorder : public YObject {
public:
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    void pressed(YGLControl*) { log->push_back("pressed"); }
    void changing(YGLSlider* slider) { log->push_back("changing " + std::to_string(slider->value())); }
    void changed(YGLSlider* slider) { log->push_back("changed " + std::to_string(slider->value())); }
    std::vector<std::string>* log;
};

std::string changed(float value) { return "changed " + std::to_string(value); }

class YGLProgressBarOpenGLTest : public ControlSceneFixture {
protected:
    YSmartPtr<YGLProgressBar> progress(float value, bool inverted)
    {
        YSmartPtr<YGLProgressBar> bar = YGLProgressBar::create(manager.get());
        bar->setFilteringMode(0);
        bar->setBitmap(bitmap.get());
        bar->setFrame({4, 20, 50, 12});
        bar->setValue(value);
        bar->setInverted(inverted);
        step();
        return bar;
    }
    // Where the fill ends: the x of vertex 3.
    float fillEnd(YGLProgressBar* bar)
    {
        draw(bar);
        // A vertex is five floats with x first and u fourth, hence 3 * 5 for the x of vertex 3.
        // The x counts from the bar's own left edge: an empty bar gives 10 although its frame
        // starts at 4.
        return bar->appliedModel()->vertices()[3 * 5];
    }
    YSmartPtr<YBitmap> bitmap = fourBands(8);
};

TEST_F(YGLProgressBarOpenGLTest, TheFillEndsAtTheValueBetweenTheCaps)
{
    // 24 pixels: caps of trunc(0.42 x 24) = 10 points each, 30 between them.
    struct Case {
        float value;
        bool inverted;
        float end;
    };
    // The end is trunc(10 + 30 x fraction), and inverting uses 1 - value: 0.25 inverted gives 10 +
    // 22.5 = 32.5, cut to 32.
    for (Case c : {Case{0, false, 10}, Case{1, false, 40}, Case{0.25f, true, 32}, Case{0.5f, false, 25}}) {
        SCOPED_TRACE(testing::Message() << c.value << (c.inverted ? " inverted" : ""));
        YSmartPtr<YGLProgressBar> bar = progress(c.value, c.inverted);
        EXPECT_EQ(fillEnd(bar.get()), c.end);
        const std::vector<float>& v = bar->appliedModel()->vertices();
        EXPECT_EQ(v[2 * 5], 10.0f);  // the fill starts after the left cap
        EXPECT_EQ(v[5 * 5], 40.0f);  // the empty part ends before the right cap
    }
    // The setter clamps, the property does not.
    YSmartPtr<YGLProgressBar> bar = progress(0, false);
    bar->setValue(1.7f);
    EXPECT_EQ(bar->value(), 1.0f);
    bar->setValueForProperty(YNumber::numberWithFloat(1.7f).get(), YGLProgressBar::kValueKey);
    EXPECT_EQ(bar->appliedValue(), 1.7f);
}

TEST_F(YGLProgressBarOpenGLTest, ADrawnProgressBarMatchesNumpysPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    // At 0.4 the fill ends at trunc(30 x 0.4 + 10) = 22. The script keeps both middle parts one
    // texel (1/24) away from the texture's centre, so the fill samples only green and the empty
    // part only blue.
    YSmartPtr<YGLProgressBar> bar = progress(0.4f, false);
    std::vector<uint8_t> pixels = draw(bar.get());
    EXPECT_EQ(compareWithNumpy("progress-bar", pixels, bitmap.get(),
                               R"({"frame": [4, 20, 50, 12], "value": 0.4, "slices": [0.42, 0.42, 0.58, 0.58]})", R"(
import math
fx, fy, w, h = P["frame"]
T0, T1, T2, T3 = P["slices"]
L, R = math.trunc(T0 * tw), math.trunc((1 - T3) * tw)
F = math.trunc((w - L - R) * P["value"] + L)
m, e = (T1 + T2) / 2, 1 / tw
def quad(x0, x1, s0, s1):
    # The t of a progress bar runs from 1 at its bottom to 0 at its top: the bitmap upright.
    return [(fx + x0, fy, s0, 1), (fx + x1, fy, s1, 1), (fx + x1, fy + h, s1, 0), (fx + x0, fy + h, s0, 0)]
quads = [quad(0, L, 0, T0), quad(L, F, T1, m - e), quad(F, w - R, m + e, T2), quad(w - R, w, T3, 1)]
)"),
              "ok");
    // Upright: the bitmap's darker lower half lies at the bar's bottom (rows read back bottom up).
    const Pixel bottom = pixelAt(pixels, 6, 21), top = pixelAt(pixels, 6, 30);
    // Column 6 is two pixels into the left cap, which starts in the red band. Row 21 falls in the
    // lower half of the 12-point bar and row 30 in the upper.
    EXPECT_EQ(bottom, (Pixel{110, 15, 15, 255}));
    EXPECT_EQ(top, (Pixel{220, 30, 30, 255}));
}

class YGLSliderOpenGLTest : public ControlSceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the lines below need its manager. TearDown runs the
        // other way round and lets go of the tree before the base cleans up.
        ControlSceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        tree->setClearMask(0); // what draw() cleared stays
        manager->addRenderer(tree.get());
        recorder = YMake<Recorder>(&log);
    }
    void TearDown() override
    {
        tree = nullptr;
        ControlSceneFixture::TearDown();
    }
    // A slider over (2, 10, 60, 20) with an 8-row track and a 10 x 14 thumb: the track is inset
    // by 5 across and 3 up, 50 long, and the thumb's left edge sits at 2 + 50 x fraction.
    template <class T> YSmartPtr<T> add(YSmartPtr<T> slider, float value)
    {
        slider->setFilteringMode(0);
        slider->setBitmap(trackBitmap.get());
        slider->thumb()->setFilteringMode(0);
        slider->thumb()->setImageBitmap(stripedBitmap({kWhite}, {10}, 14).get(), false);
        slider->setFrame({2, 10, 60, 20});
        // The starting value is submitted before the callbacks are added, so it leaves nothing in
        // the log.
        slider->submitValue(value);
        slider->pressedCallbacks.addSynchronous(recorder.get(), &Recorder::pressed);
        slider->valueChangingCallbacks.addSynchronous(recorder.get(), &Recorder::changing);
        slider->valueChangedCallbacks.addSynchronous(recorder.get(), &Recorder::changed);
        tree->addChild(slider.get());
        // Frames run here so that a test can read applied values at once, such as the thumb's x of
        // 25 for a value of 0.5.
        frame();
        frame();
        return slider;
    }
    // Phase 0 begins a touch, 1 moves it and 2 ends it. The event goes straight to the slider,
    // whereas mouse() goes through the manager's dispatch, so only mouse events exercise pointer
    // capture.
    void touch(YGLSlider* slider, int32_t phase, double x, double y)
    {
        slider->handleTouchEvent(YGLMultiTouchEvent::createWithTouch(YGLTouch::create(phase, x, y).get(), 1).get());
    }
    void mouse(YSmartPtr<YGLMouseEvent> event) { manager->dispatchEvent(event.get()); }
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    YSmartPtr<YBitmap> trackBitmap = fourBands(8);
    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<Recorder> recorder;
    std::vector<std::string> log;
};

TEST_F(YGLSliderOpenGLTest, SubmittedValuesAreClampedAnimatedOnesAreNot)
{
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.5f);
    for (auto [given, stored] : {std::pair{1.7f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{0.3f, 0.3f}}) {
        slider->submitValue(given);
        EXPECT_EQ(slider->value(), stored);
    }
    // An animation's target is stored unclamped, and value() reports it right after the call,
    // before any frame has run.
    slider->animateValue(1.7f, 1, 0);
    EXPECT_EQ(slider->value(), 1.7f);
    EXPECT_TRUE(YCastPtr<YGLBar>(slider.get()) && YCastPtr<YGLControl>(slider.get()));
}

TEST_F(YGLSliderOpenGLTest, ATouchWithinTwelvePointsOfTheThumbDragsIt)
{
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.5f);
    ASSERT_EQ(slider->thumb()->appliedFrame().x, 25); // 27 to 37 in the view
    // The reach is 27 - 12 = 15 to 37 + 12 = 49, with 49 itself included. No frame runs inside the
    // loop, so each case is measured from the same applied thumb position.
    for (auto [x, drags] : {std::pair{17.0, true}, std::pair{14.0, false}, std::pair{49.0, true}, std::pair{50.0, false}}) {
        SCOPED_TRACE(x);
        touch(slider.get(), 0, x, 45); // the height is not looked at
        EXPECT_EQ(slider->isDragging(), drags);
        EXPECT_EQ(slider->thumb()->isHighlighted(), drags);
        touch(slider.get(), 2, x, 45);
        EXPECT_FALSE(slider->isDragging());
    }
    // Drops what the touches in the loop have logged.
    takeLog();
    // Moves while dragging submit; the end commits once.
    touch(slider.get(), 0, 30, 15);
    // The value follows the pointer's position, not the distance moved: (x - 7) / 50, where 7 is
    // the slider's x of 2 plus half the thumb. So 33 gives 0.52 and 43 gives 0.72. The end logs
    // "changed" without a "changing" before it.
    touch(slider.get(), 1, 33, 15);
    touch(slider.get(), 2, 43, 15);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", "changing " + std::to_string(0.52f), changed(0.72f)}));
}

TEST_F(YGLSliderOpenGLTest, MouseDragsCommitOnceWithTheLastPointerAndTrackClicksJump)
{
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.5f);
    mouse(YGLMouseEvent::createLeftDown(32, 15));
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(manager->pointerCapture(), slider.get());
    mouse(YGLMouseEvent::createMove(40, 15));
    mouse(YGLMouseEvent::createMove(45, 40)); // captured: outside still drags
    mouse(YGLMouseEvent::createLeftUp(45, 40));
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    std::vector<std::string> got = takeLog();
    ASSERT_FALSE(got.empty());
    // Counts entries that start with "changed"; "changing" does not match. How many moves are
    // reported is left open, only the single commit and its value, (45 - 7) / 50 = 0.76, are
    // fixed.
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.rfind("changed", 0) == 0; }), 1);
    EXPECT_EQ(got.back(), changed(0.76f));

    // The far right of the track: 1, and the thumb is then under the pointer.
    frame();
    // (61 - 7) / 50 = 1.08 is clamped to 1. The thumb then spans 52 to 62, which holds the
    // pointer, so the press goes on as a drag.
    mouse(YGLMouseEvent::createLeftDown(61, 15));
    EXPECT_EQ(slider->value(), 1.0f);
    EXPECT_TRUE(slider->isDragging());
    mouse(YGLMouseEvent::createLeftUp(61, 15));
    // Farther above the frame's origin than the thumb is tall: the value, no drag.
    frame();
    takeLog();
    // y 27 is 17 above the frame's origin at 10, more than the thumb's 14. The value still jumps
    // to (14.5 - 7) / 50 = 0.15 and is committed on the press itself.
    mouse(YGLMouseEvent::createLeftDown(14.5, 27));
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(slider->value(), 0.15f);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"pressed", changed(0.15f)}));
}

TEST_F(YGLSliderOpenGLTest, ADisabledSliderReportsPressesButNeverMoves)
{
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.5f);
    slider->setEnabled(false);
    // The thumb's applied enabled state is read next, so the change needs a frame first.
    frame();
    EXPECT_FALSE(slider->thumb()->isEnabledApplied());
    mouse(YGLMouseEvent::createLeftDown(32, 15));
    mouse(YGLMouseEvent::createMove(50, 15));
    touch(slider.get(), 0, 32, 15);
    touch(slider.get(), 1, 50, 15);
    touch(slider.get(), 2, 50, 15);
    EXPECT_EQ(slider->value(), 0.5f);
    EXPECT_FALSE(slider->isDragging());
    std::vector<std::string> got = takeLog();
    // One entry from the mouse press and one from the touch; the moves and the touch's end add
    // nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"pressed", "pressed"}));
}

TEST_F(YGLSliderOpenGLTest, TheTrackAndThumbMatchNumpysPictureAndAnInvertedSliderRunsBackwards)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.25f);
    slider->setInverted(true);
    frame();
    EXPECT_EQ(slider->thumb()->appliedFrame().x, 37.5); // three quarters along
    slider->setInverted(false);
    slider->submitValue(0.6f);
    frame();
    // At 0.6 the track splits at trunc(0.6 x 50) = 30, which is x = 37 in the view, the middle of
    // the thumb at 32 to 42. The track's t runs from 0 at its bottom to 1 at its top, opposite to
    // the progress bar's, so the two scripts cannot share their quads.
    std::vector<uint8_t> pixels = draw(tree.get());
    const char* params = R"({"frame": [2, 10, 60, 20], "value": 0.6, "thumb": [10, 14], "track": [24, 8],
                             "slices": [0.42, 0.42, 0.58, 0.58]})";
    EXPECT_EQ(compareWithNumpy("slider", pixels, trackBitmap.get(), params, R"(
import math
fx, fy, w, h = P["frame"]
thw, thh = P["thumb"]
bw, bh = P["track"]
s1, s2, s3, s4 = P["slices"]
dx, dy = thw / 2, (thh - bh) / 2
L = math.trunc(w - 2 * dx)
capL, capR = math.trunc(s1 * bw), math.trunc((1 - s4) * bw)
p = math.trunc(P["value"] * L)
first, last = p < capR, L - capR < p
mid = (s2 + s3) / 2
columns = [(0, 1 if first else 0), (capL, s4 if first else s1), (capL, s2), (p, mid - 1 / bw), (p, mid + 1 / bw),
           (L - capR, s3), (L - capR, s1 if last else s4), (L, 0 if last else 1)]
x0, y0 = fx + dx, fy + dy
def quad(a, b):
    (xa, ua), (xb, ub) = columns[a], columns[b]
    return [(x0 + xa, y0, ua, 0), (x0 + xb, y0, ub, 0), (x0 + xb, y0 + bh, ub, 1), (x0 + xa, y0 + bh, ua, 1)]
quads = [quad(0, 1), quad(2, 3), quad(4, 5), quad(6, 7)]
# The thumb over it, drawn after the track: a white column added to the texture, s past its end.
tx = fx + P["value"] * (w - thw)
white = tw * th
quads.append([(tx, fy, 2, 0), (tx + thw, fy, 2, 0), (tx + thw, fy + thh, 2, 0), (tx, fy + thh, 2, 0)])
tex = np.concatenate([tex, np.full((th, 1, 4), 250)], axis=1)
tex[:, -1, 3] = 255
tw = tw + 1
)"),
              "ok");
}

TEST_F(YGLSliderOpenGLTest, WithNothingFilledTheLeftCapComesFromTheEmptyCap)
{
    YSmartPtr<YGLSlider> slider = add(YGLSlider::create(manager.get()), 0.0f);
    // Vertices 0 to 7 are the bottom edge's columns from the script above, with x counted from the
    // track's left end. The mirrored cap is chosen when p is less than the cap width of 10, as p =
    // 0 is here.
    const std::vector<float>& v = slider->appliedModel()->vertices();
    EXPECT_EQ(v[2 * 5], 10.0f);     // the filled part runs from the end of the left cap ...
    EXPECT_EQ(v[3 * 5], 0.0f);      // ... to p = 0: nothing of it shows
    EXPECT_EQ(v[4 * 5], 0.0f);      // the empty part starts at p
    EXPECT_EQ(v[0 * 5 + 3], 1.0f);  // u of column 0
    EXPECT_EQ(v[1 * 5 + 3], 0.58f); // and of column 1: the empty cap mirrored
}

TEST_F(YGLSliderOpenGLTest, ADiscreteSliderSnapsItsFinalValuesAndStepsClamped)
{
    YSmartPtr<YGLDiscreteSlider> slider = add(YGLDiscreteSlider::create(manager.get()), 0.0f);
    slider->setNumberOfSteps(5);
    // Five steps lie 1/4 apart: 0.3 x 4 = 1.2 rounds to step 1, which is 0.25. Step 9 below is cut
    // to the last one, 4.
    slider->setValueCommitted(0.3f);
    EXPECT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(slider->currentStep(), 1);
    slider->selectStep(9);
    EXPECT_EQ(slider->value(), 1.0f);
    frame();
    EXPECT_EQ(slider->step(), 4);

    // Two steps, no snapping while dragging: free until the drag ends.
    slider->setNumberOfSteps(2);
    slider->setValueChanging(0.6f);
    EXPECT_EQ(slider->value(), 0.6f);
    EXPECT_FALSE(slider->isSnapped());
    frame();
    EXPECT_NEAR(slider->thumb()->appliedFrame().x, 0.6 * 50, 1e-5); // unsnapped: exactly at the value
    // Committing is what snaps: with two steps only 0 and 1 exist, and 0.6 goes to 1. With
    // snapping while dragging turned on, 0.4 goes to 0 without a commit.
    slider->setValueCommitted(slider->value());
    EXPECT_EQ(slider->value(), 1.0f);
    EXPECT_TRUE(slider->isSnapped());
    slider->setSnapsWhileDragging(true);
    slider->setValueChanging(0.4f);
    EXPECT_EQ(slider->value(), 0.0f);

    // Fewer than two steps: nothing moves and the step reads 0.
    slider->setNumberOfSteps(1);
    slider->setValueChanging(0.7f);
    slider->setValueCommitted(0.7f);
    slider->selectStep(0);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(slider->currentStep(), 0);
}

TEST_F(YGLSliderOpenGLTest, ASnappedThumbSitsOnWholeDevicePixels)
{
    YSmartPtr<YGLDiscreteSlider> slider = add(YGLDiscreteSlider::create(manager.get()), 0.0f);
    // The applied values are set directly, so thumbOffset can be called without running a frame.
    slider->applyNumberOfSteps(4);
    slider->applyContentsScale(2);
    // k = 1 of 3: 1/3 x 2 x (60 - 10) = 33.33 device pixels, rounded to 33.
    EXPECT_EQ(slider->thumbOffset({10, 14}, 0.3f).x, 16.5);
    // The last step is 50 x 2 = 100 device pixels, already whole, so rounding leaves it at 50
    // points.
    EXPECT_EQ(slider->thumbOffset({10, 14}, 1.0f).x, 50);
}

} // namespace
