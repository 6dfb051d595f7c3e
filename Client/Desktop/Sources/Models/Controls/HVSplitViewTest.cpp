/*
 * Drives both split views and checks the status line on a fake backend. Mouse events are sent to
 * the window and not to the divider, so that hit testing, dragging and layout are checked
 * together. host() puts a split view in a window and lays it out; it has to come before drag(),
 * which presses at the divider's place in that window. x in the window and x in the split view are
 * the same number here.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSLSplitView.h"
#include "Client/Desktop/Sources/Models/Controls/HVServerListStatusView.h"
#include "Client/Desktop/Sources/Models/Controls/HVSplitView.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

namespace {

class CountingDelegate : public HVSplitViewDelegate {
public:
    void splitViewLeftViewVisibilityChanged(HVSplitView*) override { ++changes; }
    int changes = 0;
};

// A window whose content is the split view, laid out.
class SplitViewTest : public testing::Test {
protected:
    // Runs after left and right below are built, so those views exist before the fake backend is
    // installed.
    void SetUp() override { fake = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    void host(HVView* split, double width)
    {
        window = YMake<HVUIWindow>(YRect{100, 100, width, 500});
        window->setContentView(split);
        window->contentView()->layoutSubtreeIfNeeded();
    }
    // Presses at the divider's place, drags through the points and lets go at the last.
    void drag(double from, std::initializer_list<double> xs)
    {
        HVFakeUser::mouseDown(window.get(), YPoint{from, 250});
        double last = from;
        for (double x : xs) {
            HVFakeUser::mouseDragged(window.get(), YPoint{x, 250});
            last = x;
        }
        HVFakeUser::mouseUp(window.get(), YPoint{last, 250});
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVUIWindow> window;
    // The frame widths matter: a split view takes its first wanted width from the pane it drags,
    // here 250 for the sidebar.
    YSmartPtr<HVView> left = YMake<HVView>(YRect{0, 0, 250, 500});
    YSmartPtr<HVView> right = YMake<HVView>(YRect{0, 0, 700, 500});
};

} // namespace

TEST_F(SplitViewTest, SidebarCollapsesBelow100PointsAndReturnsAt200)
{
    YSmartPtr<HVSplitView> split = YMake<HVSplitView>(left.get(), right.get());
    CountingDelegate delegate;
    split->setDelegate(&delegate);
    host(split.get(), 1000);
    EXPECT_TRUE(YEqualRects(left->frame(), YRect{0, 0, 250, 500}));
    // The right pane reaches one point above the top edge.
    EXPECT_TRUE(YEqualRects(right->frame(), YRect{250, 0, 750, 501}));

    // The press is written out instead of using drag(), because the checks fall between the moves
    // of one drag.
    HVFakeUser::mouseDown(window.get(), YPoint{250, 250});
    HVFakeUser::mouseDragged(window.get(), YPoint{180, 250});
    // Below the range: the layout keeps 200.
    EXPECT_EQ(left->frame().width, 200);
    HVFakeUser::mouseDragged(window.get(), YPoint{99, 250});
    EXPECT_TRUE(split->isLeftViewHidden());
    EXPECT_EQ(left->superview(), nullptr);
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_TRUE(YEqualRects(right->frame(), YRect{0, 0, 1000, 501}));
    HVFakeUser::mouseDragged(window.get(), YPoint{60, 250});
    EXPECT_EQ(delegate.changes, 1);
    // The wanted width is 101 by now (250 - 70 - 81 - 39 + 41) and is replaced by 200.
    HVFakeUser::mouseDragged(window.get(), YPoint{101, 250});
    EXPECT_FALSE(split->isLeftViewHidden());
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_EQ(split->widthConstant(), 200);
    EXPECT_EQ(left->frame().width, 200);
    EXPECT_TRUE(YEqualRects(right->frame(), YRect{200, 0, 800, 501}));
    HVFakeUser::mouseUp(window.get(), YPoint{101, 250});
    EXPECT_FALSE(split->isDragging());

    // Hidden by the owner: the position is ignored until the sidebar shows again.
    split->setLeftViewHidden(true);
    split->setLeftViewHidden(true);
    EXPECT_EQ(delegate.changes, 3);
    split->setDividerPosition(420);
    // 420 is within 200 to 600, so it would have been taken had the sidebar been showing.
    EXPECT_EQ(split->widthConstant(), 200);
    split->setLeftViewHidden(false);
    split->setDividerPosition(199.6);
    EXPECT_EQ(split->widthConstant(), 200);
}

TEST_F(SplitViewTest, ADragBeyondTheRangeLeavesNoExcessAfterMouseUp)
{
    YSmartPtr<HVSplitView> split = YMake<HVSplitView>(left.get(), right.get());
    host(split.get(), 1000);
    // The right pane keeps 600 of the 1000 points, so the sidebar stops at 400.
    drag(250, {600, 900});
    EXPECT_EQ(left->frame().width, 400);
    // During the drag the wanted width went to 250 + 350 + 300 = 900; mouse up brings it down to
    // the width laid out.
    EXPECT_EQ(split->widthConstant(), 400);
    // The next drag starts from the divider where it shows.
    drag(400, {390});
    EXPECT_EQ(left->frame().width, 390);
}

TEST_F(SplitViewTest, ActionsPaneWidensWhenDraggedLeftWithinItsRange)
{
    YSmartPtr<HVView> actions = YMake<HVView>(YRect{0, 0, 250, 500});
    YSmartPtr<HVSLSplitView> split = YMake<HVSLSplitView>(left.get(), actions.get());
    // 1100 - 250 = 850 is the pane's left edge; the divider takes the point before it and the list
    // the 849 that remain.
    host(split.get(), 1100);
    EXPECT_TRUE(YEqualRects(actions->frame(), YRect{850, 0, 250, 501}));
    EXPECT_TRUE(YEqualRects(split->divider()->frame(), YRect{849, 0, 1, 500}));
    drag(849, {819});
    // The pointer went 30 to the left: 250 + 30 = 280. The divider is now at 1100 - 280 - 1 = 819,
    // where the next drag presses.
    EXPECT_EQ(actions->frame().width, 280);
    drag(819, {500});
    // 280 + 319 = 599 is wanted, 400 is the limit; the list gets 1100 - 400 - 1 = 699.
    EXPECT_EQ(actions->frame().width, 400);
    EXPECT_EQ(left->frame().width, 699);
    drag(699, {1050});
    EXPECT_EQ(actions->frame().width, 200);
    split->setRightViewWidth(250.4);
    EXPECT_EQ(split->widthConstant(), 250);

    // The list never gets less than 360 points.
    window->setFrame(YRect{100, 100, 610, 500});
    split->setRightViewWidth(400);
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_EQ(left->frame().width, 360);
    // 610 - 360 - 1 = 249: the pane's wanted 400 gives way to the list's minimum.
    EXPECT_EQ(actions->frame().width, 249);
    // The main window's smallest size leaves the list 600 points beside the sidebar: the pane
    // shows there at its stored width.
    window->setFrame(YRect{100, 100, 600, 500});
    split->setRightViewWidth(200);
    window->contentView()->layoutSubtreeIfNeeded();
    EXPECT_EQ(left->frame().width, 399);
    EXPECT_TRUE(YEqualRects(actions->frame(), YRect{400, 0, 200, 501}));
}

TEST_F(SplitViewTest, GripAndResizeCursorReachBeyondTheDivider)
{
    YSmartPtr<HVSplitView> split = YMake<HVSplitView>(left.get(), right.get());
    host(split.get(), 1000);
    HVView* content = window->contentView();
    // The divider is at 250 with no width, so the grip runs from 248 to 252.
    EXPECT_EQ(content->hitTest(YPoint{248, 10}), split->divider());
    EXPECT_EQ(content->hitTest(YPoint{251.9, 10}), split->divider());
    EXPECT_EQ(content->hitTest(YPoint{247.5, 10}), left.get());
    EXPECT_EQ(content->hitTest(YPoint{253, 10}), right.get());

    HVFakeUser::mouseMoved(window.get(), YPoint{249, 100});
    EXPECT_EQ(fake->shownCursor(), HVCursor::resizeLeftRightCursor());
    HVFakeUser::mouseMoved(window.get(), YPoint{300, 100});
    EXPECT_EQ(fake->shownCursor(), nullptr);
    // During a drag the cursor stays when the pointer runs ahead of the divider.
    HVFakeUser::mouseDown(window.get(), YPoint{250, 100});
    // The right pane's 600 points stop the divider at 400, 300 points behind the pointer; the
    // cursor comes from the rectangle over the whole split view.
    HVFakeUser::mouseDragged(window.get(), YPoint{700, 100});
    EXPECT_EQ(fake->shownCursor(), HVCursor::resizeLeftRightCursor());
    HVFakeUser::mouseUp(window.get(), YPoint{700, 100});
    HVFakeUser::mouseMoved(window.get(), YPoint{701, 100});
    EXPECT_EQ(fake->shownCursor(), nullptr);
}

TEST_F(SplitViewTest, StatusLineAndDividerDrawing)
{
    YSmartPtr<HVServerListStatusView> status = YMake<HVServerListStatusView>(YRect{0, 0, 300, 0});
    EXPECT_EQ(status->frame().height, 20);
    EXPECT_EQ(status->intrinsicContentSize().height, 20);
    EXPECT_EQ(status->views(), (std::vector<HVView*>{status->statusField(), status->cloudStatusField()}));
    for (HVTextField* field : {status->statusField(), status->cloudStatusField()}) {
        EXPECT_FALSE(field->isEditable());
        EXPECT_FALSE(field->drawsBackground());
        EXPECT_FALSE(field->isBezeled());
        EXPECT_EQ(field->textStyle().fontSize, 11);
        EXPECT_EQ(field->textStyle().color, HVColor::statusBarTextColor());
    }
    fake->setTextSize("3 computers", YSize{60, 14});
    status->statusField()->setStringValue(YString::stringWithUTF8String("3 computers").get());
    status->layoutSubtreeIfNeeded();
    // A borderless label is its text plus 2 points on each side.
    EXPECT_TRUE(YEqualRects(status->statusField()->frame(), YRect{8, 3, 64, 14}));
    // 8 for the inset, 64 for the first label and 4 for the spacing.
    EXPECT_EQ(status->cloudStatusField()->frame().x, 76);

    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(status.get());
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].op, "fill");
    EXPECT_EQ(drawn[0].color, HVColor::statusBarBackgroundColor());
    EXPECT_EQ(drawn[1].op, "antialias");
    EXPECT_FALSE(drawn[1].on);
    EXPECT_EQ(drawn[2].op, "line");
    // The fake reports a line as a rectangle from its start with the extent to its end, so a level
    // line has height 0.
    EXPECT_TRUE(YEqualRects(drawn[2].rect, YRect{0, 19.5, 300, 0}));
    EXPECT_EQ(drawn[2].lineWidth, 1);
    EXPECT_EQ(drawn[2].color, HVColor::statusBarSeparatorColor());

    YSmartPtr<HVSLSplitView> split = YMake<HVSLSplitView>(left.get(), right.get());
    host(split.get(), 1100);
    drawn = HVFakeBackend::draw(split->divider());
    // Turning antialiasing off counts as a drawing here, so the line is the second entry.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(YEqualRects(drawn[1].rect, YRect{0.5, 0, 0, 500}));
    EXPECT_EQ(drawn[1].lineWidth, 2);
    EXPECT_EQ(drawn[1].color, HVColor::dividerColor());
}
