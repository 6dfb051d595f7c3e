/*
 * Exercises the toolbar and its handler through the scene fixture, mostly by comparing applied
 * frames and the order of reports. Recorder writes a word into a shared log for each callback, so
 * a test can check both what was reported and what was not. The toolbar helper does what an owner
 * must: it adds the toolbar and its handler to the tree side by side, and it connects the
 * recorder. Since many setters are checked through applied values, step runs between such a change
 * and its check.
 */
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

const Rgba kGrey = {90, 90, 90, 255}, kWhite = {250, 250, 250, 255};

class Recorder : public YObject {
public:
    // The log is borrowed, so the vector must outlive the recorder.
    explicit Recorder(std::vector<std::string>* log) : log(log) {}
    void hoverIn(HVGLToolbarHandler*) { log->push_back("in"); }
    void hoverOut(HVGLToolbarHandler*) { log->push_back("out"); }
    void click(HVGLToolbarHandler*) { log->push_back("click"); }
    void toolbarHoverIn() { log->push_back("toolbar in"); }
    void toolbarClick() { log->push_back("toolbar click"); }
    void visibility() { log->push_back("visibility"); }
    std::vector<std::string>* log;
};

class HVGLToolbarTest : public WidgetSceneFixture {
protected:
    YSmartPtr<HVGLToolbar> toolbar(double height)
    {
        YSmartPtr<HVGLToolbar> object = HVGLToolbar::create(manager.get());
        // The bitmap's height becomes the height the toolbar is laid out with.
        object->setBitmap(solid(10, int64_t(height), kGrey).get());
        object->handler()->setBitmap(solid(20, 6, kWhite).get());
        tree->addChild(object.get());
        tree->addChild(object->handler());
        recorder = YMake<Recorder>(&log);
        object->visibilityCallbacks.addSynchronous(recorder.get(), &Recorder::visibility);
        object->hoverInCallbacks.addSynchronous(recorder.get(), &Recorder::toolbarHoverIn);
        object->clickCallbacks.addSynchronous(recorder.get(), &Recorder::toolbarClick);
        step();
        return object;
    }
    void mouse(YSmartPtr<YGLMouseEvent> event) { manager->dispatchEvent(event.get()); }

    // Declared before recorder, so it is destroyed after it.
    std::vector<std::string> log;
    YSmartPtr<Recorder> recorder;
};

TEST_F(HVGLToolbarTest, TheHandlerReportsHoverAndClicksOnlyReleasedInsideIt)
{
    YSmartPtr<HVGLToolbarHandler> handler = HVGLToolbarHandler::create(manager.get());
    // The frame covers x 20 to 40 and y 30 to 40, so both the press at (25, 35) and the release at
    // (30, 36) are inside.
    handler->setFrame({20, 30, 20, 10});
    tree->addChild(handler.get());
    YSmartPtr<Recorder> own = YMake<Recorder>(&log);
    handler->hoverInCallbacks.addSynchronous(own.get(), &Recorder::hoverIn);
    handler->hoverOutCallbacks.addSynchronous(own.get(), &Recorder::hoverOut);
    handler->clickCallbacks.addSynchronous(own.get(), &Recorder::click);
    step();
    ASSERT_TRUE(frame());
    mouse(YGLMouseEvent::createMove(25, 35));
    mouse(YGLMouseEvent::createLeftDown(25, 35));
    EXPECT_EQ(manager->pointerCapture(), handler.get());
    EXPECT_TRUE(handler->isPressed());
    mouse(YGLMouseEvent::createLeftUp(30, 36));
    EXPECT_EQ(manager->pointerCapture(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"in", "click"}));
    log.clear();
    // Pressed inside, dragged out (still captured) and released outside: no click.
    mouse(YGLMouseEvent::createLeftDown(25, 35));
    mouse(YGLMouseEvent::createMove(5, 5));
    mouse(YGLMouseEvent::createLeftUp(5, 5));
    EXPECT_FALSE(handler->isPressed());
    // The pointer was already inside, so the second press adds no new "in"; the captured move
    // still reports leaving.
    EXPECT_EQ(log, (std::vector<std::string>{"out"}));
    // A release without a press clicks nothing either.
    log.clear();
    YSmartPtr<YGLMouseEvent> up = YGLMouseEvent::createLeftUp(25, 35);
    // Calling the handler directly leaves hover handling out of the log.
    handler->handleMouseEvent(up.get());
    EXPECT_TRUE(log.empty());
}

TEST_F(HVGLToolbarTest, APinnedToolbarTakesItsHeightFromTheViewAndTheHandlerSitsOnTheTopEdge)
{
    YSmartPtr<HVGLToolbar> object = toolbar(44);
    YRect view{0, 0, 200, 100};
    object->layout(view);
    EXPECT_EQ(view.height, 100) << "an unpinned toolbar lies over the view";
    step();
    // y grows upwards: the toolbar starts at 100 - 44 = 56, and the handler at (200 - 20) / 2 = 90
    // across and 100 - 6 = 94 up.
    EXPECT_TRUE(YEqualRects(object->appliedFrame(), {0, 56, 200, 44}));
    EXPECT_TRUE(YEqualRects(object->handler()->appliedFrame(), {90, 94, 20, 6}));

    object->pin();
    step();
    object->layout(view);
    EXPECT_EQ(view.height, 56);
    step();
    EXPECT_TRUE(YEqualRects(object->appliedFrame(), {0, 56, 200, 44}));
    // The handler is placed after the height is taken off, so it moves to 56 - 6 = 50, while the
    // toolbar stays.
    EXPECT_TRUE(YEqualRects(object->handler()->appliedFrame(), {90, 50, 20, 6}));

    // A view without area lays out nothing.
    for (YRect empty : {YRect{0, 0, 0, 100}, YRect{0, 0, 200, 0.5}}) {
        // A height of 0.5 truncates to 0 and counts as empty. The toolbar is still pinned, so an
        // unchanged copy shows that layout left before taking off any height.
        YRect copy = empty;
        object->layout(copy);
        EXPECT_TRUE(YEqualRects(copy, empty));
        step();
        EXPECT_TRUE(YEqualRects(object->appliedFrame(), {0, 56, 200, 44}));
    }
}

TEST_F(HVGLToolbarTest, ACentredToolbarIsAsWideAsItsShownContent)
{
    YSmartPtr<HVGLToolbar> object = toolbar(30);
    YSmartPtr<YGLLayouterBox> box = YMake<YGLLayouterBox>();
    box->leftMargin = 5;
    box->rightMargin = 7;
    box->spacing = 4;
    object->setLayouter(box.get());
    std::vector<YSmartPtr<YGLSprite>> items;
    for (double width : {30.0, 20.0, 11.0}) {
        items.push_back(YGLSprite::create(manager.get()));
        items.back()->setFrame({0, 0, width, 24});
        object->addChild(items.back().get());
    }
    // Were it counted, the third item would add 4 + 11 and make the width 81 instead of 66.
    items[2]->setVisible(false);
    object->setCentred(true);
    step();
    EXPECT_EQ(HVGLToolbar::contentWidth(object.get()), 5 + 30 + 4 + 20 + 7);
    YRect view{0, 0, 201, 100};
    object->layout(view);
    step();
    // The side margin (201 - 66) / 2 = 67.5 rounds to 68, and y is 100 - 30 = 70.
    EXPECT_TRUE(YEqualRects(object->appliedFrame(), {68, 70, 66, 30})) << object->appliedFrame().x;
    EXPECT_EQ(view.height, 100) << "centred toolbars never take the view's height";
}

TEST_F(HVGLToolbarTest, HidingShowingAndPinningTellTheVisibilityListAsTheyShould)
{
    YSmartPtr<HVGLToolbar> object = toolbar(44);
    YRect view{0, 0, 64, 48};
    object->layout(view);
    step();
    ASSERT_TRUE(frame());
    EXPECT_TRUE(object->isShowing());
    EXPECT_FALSE(object->handler()->isVisible());
    object->show(0.2f);
    EXPECT_TRUE(log.empty()) << "already shown";
    object->hide(0.2f, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"visibility"}));
    EXPECT_TRUE(object->handler()->isVisible());
    object->hide(0.2f, 0);
    EXPECT_EQ(log.size(), 1u) << "already hidden";
    step();
    clock.advanceSeconds(0.1);
    frame();
    // 0.1 of the 0.2 seconds have passed, so the alpha is about half way from 1 to 0.
    EXPECT_NEAR(object->appliedAlpha(), 0.5f, 0.05f);
    EXPECT_FALSE(object->containsPointWhenOpaque({30, 40}));
    clock.advanceSeconds(0.2);
    frame();
    EXPECT_EQ(object->appliedAlpha(), 0.0f);

    // The handler's reports reach the toolbar's own lists.
    YSmartPtr<YGLHoverEvent> entered = YGLHoverEvent::create(0, 30, 46);
    object->handler()->handleEvent(entered.get());
    EXPECT_EQ(log.back(), "toolbar in");

    object->show(0);
    EXPECT_EQ(log.back(), "toolbar in") << "showing is not reported";
    EXPECT_FALSE(object->handler()->isVisible());
    // The toolbar is already shown and not pinned, so the show inside pin returns at once, and the
    // report comes from pin itself.
    object->pin();
    EXPECT_TRUE(object->isPinned());
    EXPECT_EQ(log.back(), "visibility");
    step();
    frame();
    EXPECT_EQ(object->appliedAlpha(), 1.0f);
    EXPECT_TRUE(object->containsPointWhenOpaque({30, 40}));
    object->hide(0, 0);
    EXPECT_FALSE(object->isPinned());
}

TEST_F(HVGLToolbarTest, TheBackgroundBarHangsFromTheTopWithTheToolbarsCaps)
{
    YSmartPtr<HVGLToolbar> object = toolbar(20);
    YSmartPtr<YBitmap> background = solid(53, 12, kWhite);
    object->setBackgroundBitmap(background.get());
    object->setFrame({0, 28, 64, 20});
    step();
    ASSERT_TRUE(frame());
    YGLBar* bar = object->background();
    ASSERT_TRUE(bar);
    const float* slices = bar->appliedTextureCoordinates();
    EXPECT_FLOAT_EQ(slices[0], 0.3396226f);
    EXPECT_FLOAT_EQ(slices[1], 0.3396226f);
    EXPECT_FLOAT_EQ(slices[2], 0.3584906f);
    EXPECT_FLOAT_EQ(slices[3], 0.3584906f);
    EXPECT_EQ(bar->appliedLeftCapWidth(), 36);
    EXPECT_EQ(bar->appliedRightCapWidth(), 68);
    // The bar's top meets the toolbar's at 28 + 20 = 48, so an image 12 high starts at 36.
    EXPECT_TRUE(YEqualRects(bar->appliedFrame(), {0, 36, 64, 12}));
    // The alpha is set on the toolbar alone and must reach the bar, which is no child of it.
    object->applyAlpha(0.25f);
    EXPECT_EQ(bar->appliedAlpha(), 0.25f);
    writeReadBack("toolbar-background", sceneReadBack(), kWidth, kHeight);
}

} // namespace
