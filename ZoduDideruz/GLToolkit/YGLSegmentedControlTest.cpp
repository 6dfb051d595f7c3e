/*
 * Drives a segmented control through a render manager fixture and checks its children, its layout
 * and its radio group behaviour. Each test starts with an empty row and a recorder already
 * listening to segmentClicked. Changes to children and frames are followed by a call to frame()
 * before the applied state is read. Clicks are made by sending touch events straight to a segment,
 * so they run through the button's own handling before they reach the control.
 */
#include "ZoduDideruz/GLToolkit/YGLSegmentedControl.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

// Stores the arguments of each call in order, so a test can check both how many clicks were
// reported and which segment each one named.
class ClickRecorder : public YObject {
public:
    void clicked(YGLButton* button, int64_t index)
    {
        buttons.push_back(button);
        indexes.push_back(index);
    }
    std::vector<YGLButton*> buttons;
    std::vector<int64_t> indexes;
};

class YGLSegmentedControlTest : public RenderManagerFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the control is created from the fixture's manager.
        RenderManagerFixture::SetUp();
        control = YGLSegmentedControl::create(manager.get());
        recorder = YMake<ClickRecorder>();
        control->segmentClicked.addSynchronous(recorder.get(), &ClickRecorder::clicked);
    }
    // A press and a release in the middle of the segment.
    void click(int64_t index)
    {
        YSmartPtr<YGLButton> segment = control->segmentAt(index);
        // Needs a frame already applied. The control's own position is not added, which works
        // because the test that clicks places the control at 0, 0; segment 0, 40 by 20, is then
        // hit at 20, 10.
        YRect f = segment->appliedFrame();
        segment->handleTouchEvent(touchEvent({YGLTouch::create(0, f.x + f.width / 2, f.y + f.height / 2).get()}).get());
        segment->handleTouchEvent(touchEvent({YGLTouch::create(2, f.x + f.width / 2, f.y + f.height / 2).get()}).get());
    }
    std::vector<bool> selection()
    {
        std::vector<bool> selected;
        for (int64_t i = 0; i < control->segmentCount(); ++i)
            selected.push_back(control->segmentAt(i)->isSelected());
        return selected;
    }
    // Takes one width and height per segment from the left. The row must already hold at least
    // that many, as segmentAt gives null beyond its end.
    void giveImages(std::vector<std::pair<int, int>> sizes)
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            control->segmentAt(int64_t(i))
                ->setImageBitmap(sizedBitmap(sizes[i].first, sizes[i].second, kYBitmapFormatRGBA32).get(), false);
    }

    YSmartPtr<YGLSegmentedControl> control;
    YSmartPtr<ClickRecorder> recorder;
};

TEST_F(YGLSegmentedControlTest, SegmentsAreChildrenAddedAndRemovedAtTheEnd)
{
    EXPECT_EQ(control->segmentAt(0), nullptr); // no row yet
    control->setSegmentCount(3);
    frame();
    ASSERT_EQ(control->appliedChildren()->count(), 3u);
    // These references keep the second and third buttons alive after the row drops them, so their
    // parents can still be checked below.
    YSmartPtr<YGLButton> first = control->segmentAt(0), second = control->segmentAt(1), third = control->segmentAt(2);
    EXPECT_EQ(control->appliedChildren()->objectAtIndex(2), third.get());
    EXPECT_EQ(control->segmentAt(3), nullptr);
    EXPECT_EQ(control->segmentAt(-1), nullptr);
    control->setSegmentCount(1);
    frame();
    EXPECT_EQ(control->segmentCount(), 1);
    EXPECT_EQ(control->segmentAt(0).get(), first.get());
    ASSERT_EQ(control->appliedChildren()->count(), 1u);
    EXPECT_EQ(third->appliedParent(), nullptr);
    EXPECT_EQ(second->appliedParent(), nullptr);
    // Not a control: the cast answers the sprite's classes.
    EXPECT_EQ(YCastPtr<YGLControl>(control.get()), nullptr);
    EXPECT_TRUE(YCastPtr<YGLSprite>(control.get()));
}

TEST_F(YGLSegmentedControlTest, TheBoxSumsTheBitmapsAndTheFrameLaysThemOutFromTheLeft)
{
    control->setSegmentCount(2);
    giveImages({{40, 20}, {60, 20}});
    YGLLayoutBox box = control->computeLayoutBox();
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 40); // the sum, not the largest
    // Neither the offset 7, 3 nor the size 300 by 5 shows up in the expected segment frames:
    // segments are placed in the control's coordinates and keep their bitmap sizes.
    control->setFrame({7, 3, 300, 5});
    frame();
    YRect a = control->segmentAt(0)->appliedFrame(), b = control->segmentAt(1)->appliedFrame();
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.width, a.height}), std::vector<double>({0, 0, 40, 20}));
    EXPECT_EQ(std::vector<double>({b.x, b.y, b.width, b.height}), std::vector<double>({40, 0, 60, 20}));
}

TEST_F(YGLSegmentedControlTest, ATogglingControlIsARadioGroupThatCanBeLeftEmpty)
{
    control->setSegmentCount(2);
    giveImages({{40, 20}, {60, 20}});
    control->setFrame({0, 0, 100, 20});
    control->selectSegment(0); // not toggling: nothing
    frame();
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));

    control->setTogglesSelection(true);
    control->setSegmentCount(3); // a later segment gets the flag directly
    frame();
    EXPECT_TRUE(control->segmentAt(2)->togglesSelection());
    EXPECT_TRUE(control->segmentAt(0)->togglesSelection());
    // Back to two segments, so the selections compared below have two entries.
    control->setSegmentCount(2);
    control->selectSegment(1);
    control->selectSegment(5); // outside: nothing
    frame();
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));

    // Segment 0 turns itself on, and the control's handler then turns segment 1 off.
    click(0);
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
    click(0); // the selected one unselects itself and nobody else comes on
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
    // Both clicks are reported, including the one that unselected the segment.
    EXPECT_EQ(recorder->indexes, (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(recorder->buttons[0], control->segmentAt(0).get());

    // A button that is no longer a segment is ignored.
    YSmartPtr<YGLButton> stranger = YGLButton::create(manager.get());
    // Calls the handler directly, since this button's clicked list was never connected to the
    // control.
    control->onSegmentClicked(stranger.get());
    EXPECT_EQ(recorder->indexes.size(), 2u);
}

} // namespace
