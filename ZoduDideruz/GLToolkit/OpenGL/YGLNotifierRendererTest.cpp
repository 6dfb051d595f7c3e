/*
 * Checks what the root renderer lays over a scene, namely tooltips, notifications and the frame
 * rate label, and how a plain control reports presses and its enabled state. Time comes from a
 * fake clock, so delays and fades are tested at exact moments. Tooltip tests set the pointer's
 * place on the root, hand a hover to a control and then advance the clock between steps. The root
 * is 200 by 100 with y counting upwards, and the expected positions are computed from that size.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLControl.h"
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// The callback does not say which list it came from, so a test makes one recorder per list, each
// with its own name. The log belongs to the test and has to outlive the callbacks.
class ControlRecorder : public YObject {
public:
    explicit ControlRecorder(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void noted(YGLControl*) { log->push_back(name); }
    std::vector<std::string>* log;
    std::string name;
};

class YGLNotifierRendererTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        root = YCast<YGLNotifierRenderer>(manager->root());
        ASSERT_TRUE(root);
        // The expected places in the tests are worked out from this size and not from kWidth and
        // kHeight.
        root->setFrame(YMakeRect(0, 0, 200, 100));
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame(YMakeRect(0, 0, 200, 100));
        manager->addRenderer(tree.get());
        // Labels are premultiplied pictures over the scene.
        manager->stateManager()->setBlend(2);
        step();
    }
    YSmartPtr<YGLControl> makeControl(YRect frame, const char* hint)
    {
        YSmartPtr<YGLControl> control = YGLControl::create(manager.get());
        control->setFrame(frame);
        // A null hint leaves the control without any hint text, which is a case of its own below.
        if (hint) control->setHintText(text(hint).get());
        tree->addChild(control.get());
        step();
        return control;
    }
    void hover(YGLControl* control, int32_t state)
    {
        // The event's own point is not what places a tooltip; the tests give that to the root with
        // setPointerLocation.
        YSmartPtr<YGLHoverEvent> event = YGLHoverEvent::create(state, 0, 0);
        control->handleEvent(event.get());
    }
    // The posted commit and a frame, then the clock moves on. A delayed change lands in the
    // frame after its delay ended, so each step is two frames at one time.
    void step(double seconds = 0)
    {
        frame();
        frame();
        // The clock moves after the frames, so the effect of the advance shows only in the next
        // step. This is why a step with a time is followed by an empty one.
        if (seconds > 0) clock.advanceSeconds(seconds);
    }
    // -1 stands for no label, which no real alpha can be mistaken for.
    float tooltipAlpha() { return root->tooltipLabel() ? root->tooltipLabel()->appliedAlpha() : -1; }

    // A member is built before SetUp runs, so the whole setup already happens under the fake time.
    FakeClock clock;
    YSmartPtr<YGLNotifierRenderer> root;
    YSmartPtr<YGLRenderTree> tree;
};

TEST_F(YGLNotifierRendererTest, AHoveredControlShowsItsTooltipAfterASecondForTenAndFadesOut)
{
    YSmartPtr<YGLControl> control = makeControl(YMakeRect(20, 40, 40, 20), "Opens the session");
    root->setPointerLocation({30, 50});
    hover(control.get(), 0);
    // The delay is a second: at 0.99 s there is nothing yet, and 0.02 s more brings it to 1.01 s.
    step(0.99);
    step();
    EXPECT_EQ(root->tooltipControl(), nullptr);
    clock.advanceSeconds(0.02);
    step();
    ASSERT_EQ(root->tooltipControl(), control.get());
    ASSERT_TRUE(root->tooltipLabel());
    // At once fully visible (no fade-in), with the hint as its text, below the pointer.
    EXPECT_FLOAT_EQ(tooltipAlpha(), 1.0f);
    EXPECT_TRUE(YObject::equalObjects(root->tooltipLabel()->appliedText(), text("Opens the session").get()));
    YRect placed = root->tooltipLabel()->appliedFrame();
    // The left edge is at the pointer's x, and the next line puts the top edge below the pointer's
    // y of 50.
    EXPECT_EQ(placed.x, 30);
    EXPECT_LT(placed.y + placed.height, 50);
    // Counted from the moment it appeared, 9.9 s is still within the ten seconds of full alpha.
    clock.advanceSeconds(9.9);
    step();
    EXPECT_FLOAT_EQ(tooltipAlpha(), 1.0f);
    clock.advanceSeconds(0.6); // 10.5 s: half-way through the fade-out
    step();
    EXPECT_NEAR(tooltipAlpha(), 0.5f, 0.02f);
    // 11.1 s in all: the fade starts at 10 s and lasts one second, so it is finished.
    clock.advanceSeconds(0.6);
    step();
    EXPECT_FLOAT_EQ(tooltipAlpha(), 0.0f);
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("notifier-tooltip-gone", pixels, kWidth, kHeight);
}

TEST_F(YGLNotifierRendererTest, WithinTheQuickWindowAnotherTooltipComesAtOnce)
{
    YSmartPtr<YGLControl> first = makeControl(YMakeRect(20, 40, 40, 20), "First");
    YSmartPtr<YGLControl> second = makeControl(YMakeRect(70, 40, 40, 20), "Second");
    root->setPointerLocation({30, 50});
    hover(first.get(), 0);
    step(1.01);
    step();
    ASSERT_EQ(root->tooltipControl(), first.get());
    // Leaving hides it at once and opens the 0.5 s window.
    hover(first.get(), 2);
    step();
    EXPECT_FLOAT_EQ(tooltipAlpha(), 0.0f);
    EXPECT_TRUE(root->isQuickTooltipWindowOpen());
    // 0.3 s is inside the window of 0.5 s, so the second control's tooltip needs no delay and has
    // full alpha in the same step.
    clock.advanceSeconds(0.3);
    hover(second.get(), 0);
    step();
    EXPECT_EQ(root->tooltipControl(), second.get());
    EXPECT_FLOAT_EQ(tooltipAlpha(), 1.0f);
    // After the window the delay applies again.
    hover(second.get(), 2);
    // 0.6 s outlasts the window, so the hover that follows has to wait the full second again.
    step(0.6);
    step();
    EXPECT_FALSE(root->isQuickTooltipWindowOpen());
    hover(first.get(), 0);
    step();
    EXPECT_EQ(root->tooltipControl(), nullptr);
    step(1.01);
    step();
    EXPECT_EQ(root->tooltipControl(), first.get());
}

TEST_F(YGLNotifierRendererTest, NearTheRightEdgeTheTooltipStaysInsideAndAResizeHidesIt)
{
    YSmartPtr<YGLControl> control = makeControl(YMakeRect(170, 40, 30, 20), "A hint near the edge");
    // Two pixels from the right edge: a label wider than 40 that started here would run far past
    // 200, so it has to move left.
    root->setPointerLocation({198, 50});
    hover(control.get(), 0);
    step(1.01);
    step();
    ASSERT_TRUE(root->tooltipLabel());
    YRect placed = root->tooltipLabel()->appliedFrame();
    EXPECT_GT(placed.width, 40);
    // The small allowance is for rounding in the sum of two doubles.
    EXPECT_LE(placed.x + placed.width, 200.0 + 1e-9);
    // The label's quad comes with the next commit; then it is drawn.
    step();
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("notifier-tooltip-right-edge", pixels, kWidth, kHeight);

    // A new size for the root makes the tooltip's place stale, so both the label's alpha and the
    // remembered control are cleared.
    root->setFrame(YMakeRect(0, 0, 300, 100));
    step();
    EXPECT_FLOAT_EQ(tooltipAlpha(), 0.0f);
    EXPECT_EQ(root->tooltipControl(), nullptr);
}

TEST_F(YGLNotifierRendererTest, AControlWithoutAHintShowsNothing)
{
    YSmartPtr<YGLControl> control = makeControl(YMakeRect(20, 40, 40, 20), nullptr);
    hover(control.get(), 0);
    step(1.5);
    step();
    // Not even a label is made, and the next check shows that no delayed change of the tooltip's
    // control is waiting either.
    EXPECT_EQ(root->tooltipLabel(), nullptr);
    EXPECT_FALSE(manager->isAnimating(root.get(), YGLNotifierRenderer::kTooltipControlKey));
}

TEST_F(YGLNotifierRendererTest, NotificationsArePlacedByPositionAndOneAtATime)
{
    struct Case {
        int32_t position;
        // Position 3 keeps the label where it was and is compared with the case before it, so it
        // cannot come first.
        const char* where;
    } cases[] = {{0, "centre"}, {1, "bottom right"}, {2, "top right"}, {4, "top left"}, {3, "unmoved"}};
    YRect previous;
    for (const Case& c : cases) {
        // Without a background or an icon the label is sized by its text alone; the last argument
        // is the fade-in time in seconds.
        root->showNotification(nullptr, nullptr, text("Connected").get(), c.position, 0.5f);
        step();
        YGLTextLabel* label = root->notificationLabel();
        ASSERT_TRUE(label) << c.where;
        YRect f = label->appliedFrame();
        EXPECT_GT(f.width, 20) << c.where;
        // As y counts upwards, the bottom is at 0 and the top at 100 minus the label's height.
        switch (c.position) {
        case 0:
            EXPECT_DOUBLE_EQ(f.x, (200 - f.width) / 2);
            EXPECT_DOUBLE_EQ(f.y, (100 - f.height) / 2);
            break;
        case 1:
            EXPECT_DOUBLE_EQ(f.x, 200 - f.width);
            EXPECT_DOUBLE_EQ(f.y, 0);
            break;
        case 2:
            EXPECT_DOUBLE_EQ(f.x, 200 - f.width);
            EXPECT_DOUBLE_EQ(f.y, 100 - f.height);
            break;
        case 4:
            EXPECT_DOUBLE_EQ(f.x, 0);
            EXPECT_DOUBLE_EQ(f.y, 100 - f.height);
            break;
        default:
            EXPECT_TRUE(YEqualRects(f, previous));
        }
        previous = f;
        // A second one while the first fades in is ignored.
        root->showNotification(nullptr, nullptr, text("Ignored").get(), 0, 0.5f);
        step();
        EXPECT_TRUE(YObject::equalObjects(label->appliedText(), text("Connected").get())) << c.where;
        EXPECT_TRUE(YEqualRects(label->appliedFrame(), f)) << c.where;
        if (c.position == 0) {
            // 0.6 s is more than the fade-in of 0.5 s, so the alpha has reached 1.
            step(0.6);
            step();
            EXPECT_FLOAT_EQ(label->appliedAlpha(), 1.0f);
            std::vector<uint8_t> pixels = sceneReadBack();
            writeReadBack("notifier-notification-centre", pixels, kWidth, kHeight);
        }
        // Hidden with a time of 0, so that the next case can be shown; a notification still on
        // show would make the root ignore it.
        root->hideNotification(0);
        step();
    }
}

TEST_F(YGLNotifierRendererTest, ACentredNotificationPlacesItsIconAndStretchesItsBackground)
{
    // Every pixel of the background differs, so the nine parts can be told apart.
    YSmartPtr<YBitmap> background = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(background->setSize(40, 30), 0);
    for (int64_t row = 0; row < 30; ++row)
        for (int64_t column = 0; column < 40; ++column) {
            // Column and row each have a byte of their own, which makes every pixel unique. The
            // largest values are 39 * 6 = 234, 29 * 8 = 232 and 100 + 39 + 29 = 168, so none wraps
            // around.
            uint8_t* p = background->pixelsOfRow(row) + column * 4;
            p[0] = uint8_t(column * 6), p[1] = uint8_t(row * 8), p[2] = uint8_t(100 + column + row),
            p[3] = 255;
        }
    YSmartPtr<YBitmap> icon = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    // The icon's pixels are never filled in, since only its place and size are checked.
    ASSERT_EQ(icon->setSize(16, 12), 0);
    const float inset = root->notificationInset();

    // Shown with an icon, without one, then with one again: the icon's place follows what is
    // shown now, not the notification before.
    for (bool withIcon : {true, false, true}) {
        root->showNotification(background.get(), withIcon ? icon.get() : nullptr, text("Connected").get(), 0,
                               0);
        step();
        YGLTextLabel* label = root->notificationLabel();
        ASSERT_TRUE(label);
        // Measures the text in the width that is left after four insets; the height of 9999 is in
        // effect no limit, so the text can take the lines it needs.
        YSize textSize = label->textSizeInSize(YSize{200 - 4 * inset, 9999});
        YRect frame = label->appliedFrame();
        // The background's size, grown to the text and its inset.
        EXPECT_DOUBLE_EQ(frame.width, std::max(40.0, textSize.width + 2 * inset));
        EXPECT_DOUBLE_EQ(frame.height, std::max(30.0, textSize.height + 2 * inset));
        EXPECT_DOUBLE_EQ(frame.x, (200 - frame.width) / 2);
        YRect textRect = label->textRect();
        EXPECT_DOUBLE_EQ(textRect.x, (frame.width - textSize.width) / 2) << withIcon;
        ASSERT_TRUE(root->notificationIcon());
        // The icon's renderer stays after it was first used, so without an icon it has to be
        // hidden and not missing.
        EXPECT_EQ(root->notificationIcon()->isVisibleApplied(), withIcon);
        if (withIcon) {
            // The text starts its height and the inset below the label's top (the label's
            // rectangles count from the top, as its bitmap does).
            EXPECT_DOUBLE_EQ(textRect.y, textSize.height + inset);
            YRect iconFrame = root->notificationIcon()->appliedFrame();
            EXPECT_DOUBLE_EQ(iconFrame.x, (200 - 16) / 2.0);
            // The icon is centred in the root and then raised by half of the inset and the text
            // height. With an inset of 10 and a text height of 14, for instance, it is (10 + 14 +
            // 100 - 12) / 2 = 56 instead of 44.
            EXPECT_DOUBLE_EQ(iconFrame.y, (inset + textSize.height + 100 - 12) / 2);
            EXPECT_DOUBLE_EQ(iconFrame.width, 16);
            EXPECT_DOUBLE_EQ(iconFrame.height, 12);
        } else {
            EXPECT_DOUBLE_EQ(textRect.y, (frame.height - textSize.height) / 2);
        }

        // Stretched around its centre: each quarter of the background keeps its pixels in its
        // corner of the label's bitmap.
        YSmartPtr<YBitmap> stretched = label->backgroundBitmap();
        ASSERT_TRUE(stretched);
        YIntSize size = stretched->size();
        // The sizes are asserted first, because the loops below compute offsets from them and
        // would read outside the bitmap if it were smaller.
        ASSERT_EQ(size.width, int64_t(frame.width));
        ASSERT_EQ(size.height, int64_t(frame.height));
        for (int64_t row = 0; row < 30; ++row)
            for (int64_t column = 0; column < 40; ++column) {
                // The left 20 columns keep their place and the others count from the right edge.
                // In a label 100 wide, column 19 stays at 19, column 20 goes to 80 and column 39
                // to 99. Rows split at 15 in the same way.
                int64_t x = column < 20 ? column : size.width - 40 + column;
                int64_t y = row < 15 ? row : size.height - 30 + row;
                ASSERT_EQ(std::memcmp(stretched->pixelsOfRow(y) + x * 4,
                                      background->pixelsOfRow(row) + column * 4, 4),
                          0)
                    << "source " << column << "," << row;
            }
        // Taken away at once, or the next round's notification would be ignored.
        root->hideNotification(0);
        step();
    }
}

TEST_F(YGLNotifierRendererTest, TheFrameRateLabelReadsOneDecimal)
{
    EXPECT_FALSE(root->frameRateLabel()->isVisibleApplied());
    manager->setShowsFPS(true);
    // Frames go on without any change in the scene, so the rate can be measured.
    manager->setContinuousRedraw(true);
    pumpPending();
    // A frame every 0.25 s is a rate of 4 per second.
    for (int frame = 0; frame <= 6; ++frame) {
        manager->renderFrame();
        clock.advanceSeconds(0.25);
    }
    YGLTextLabel* label = root->frameRateLabel();
    EXPECT_TRUE(label->isVisibleApplied());
    EXPECT_TRUE(YObject::equalObjects(label->appliedText(), text("FPS: 4.0").get()));
    // The text changes without another frame. 12.345 is cut to one decimal, and a whole number
    // such as 60 still shows its zero.
    root->setFrameRate(12.345f);
    EXPECT_TRUE(YObject::equalObjects(label->appliedText(), text("FPS: 12.3").get()));
    root->setFrameRate(60);
    EXPECT_TRUE(YObject::equalObjects(label->appliedText(), text("FPS: 60.0").get()));
    YRect placed = label->appliedFrame();
    EXPECT_EQ(placed.x, 10);
    // The label's upper edge is at 95, so 5 below the root's.
    EXPECT_DOUBLE_EQ(placed.y + placed.height, 100 - 15 + 10);
}

TEST_F(YGLNotifierRendererTest, AControlReportsPressesClicksAndReleasesOutside)
{
    YSmartPtr<YGLControl> control = makeControl(YMakeRect(20, 40, 40, 20), nullptr);
    std::vector<std::string> log;
    YSmartPtr<ControlRecorder> pressed = YMake<ControlRecorder>(&log, "pressed");
    YSmartPtr<ControlRecorder> clicked = YMake<ControlRecorder>(&log, "clicked");
    YSmartPtr<ControlRecorder> outside = YMake<ControlRecorder>(&log, "outside");
    control->pressedCallbacks.addSynchronous(pressed.get(), &ControlRecorder::noted);
    control->clickedCallbacks.addSynchronous(clicked.get(), &ControlRecorder::noted);
    control->releasedOutsideCallbacks.addSynchronous(outside.get(), &ControlRecorder::noted);
    auto touch = [&](int32_t phase, double x, double y) {
        YSmartPtr<YGLMultiTouchEvent> event =
            YGLMultiTouchEvent::createWithTouch(YGLTouch::create(phase, x, y).get(), 1);
        // Handed straight to the control, past the manager's routing, with a new touch object each
        // time: the press is kept by the control and does not depend on the touch's identity.
        control->handleTouchEvent(event.get());
    };
    touch(0, 30, 50);
    touch(0, 31, 50); // a second began touch while pressed: nothing
    // The control covers x 20 to 60 and y 40 to 60, so (90, 90) is outside and (35, 45) further
    // down is inside.
    touch(1, 90, 90);
    touch(2, 90, 90);
    EXPECT_EQ(log, (std::vector<std::string>{"pressed", "outside"}));
    EXPECT_FALSE(control->isPressed());
    touch(0, 30, 50);
    touch(2, 35, 45);
    EXPECT_EQ(log.back(), "clicked");
    log.clear();
    // The mouse needs no press before a click.
    YSmartPtr<YGLMouseEvent> up = YGLMouseEvent::createLeftUp(30, 50);
    // No button went down before, yet the release inside logs "clicked", as the first entry of the
    // comparison shows.
    control->handleMouseEvent(up.get());
    YSmartPtr<YGLMouseEvent> down = YGLMouseEvent::createLeftDown(30, 50);
    control->handleMouseEvent(down.get());
    YSmartPtr<YGLMouseEvent> away = YGLMouseEvent::createLeftUp(5, 5);
    control->handleMouseEvent(away.get());
    EXPECT_EQ(log, (std::vector<std::string>{"clicked", "pressed", "outside"}));

    // Enabled: a transaction; a null value reads as none, logged.
    EXPECT_TRUE(control->isEnabled());
    LogCapture logs;
    control->setEnabled(false);
    // The new state can be read at once, without a frame in between.
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(logs.contains("GLControl", kYLogLevelDebug, "YGLControl set enabled: 0"));
    // Puts a null under the enabled key: the control then reads as disabled, and a debug message
    // tells of the missing value.
    manager->setProperty(control.get(), nullptr, YGLControl::kEnabledKey);
    EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(logs.contains("GLControl", kYLogLevelDebug, "YGLControl enabled value not found!"));
}

} // namespace
