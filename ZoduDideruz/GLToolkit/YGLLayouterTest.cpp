/*
 * Checks the queue, stack, box and same-as-parent layouters by building an owner sprite with
 * children of given frames, laying it out and comparing the results with worked numbers. The cases
 * call the layouter directly, save the last, which goes through the render manager's pass.
 * Children stay in the fixture's list in the order given and are read back by index, so a second
 * owner in one case appends to the list unless it is cleared first. Child frames are relative to
 * the owner and y grows upwards.
 */
#include "ZoduDideruz/GLToolkit/YGLLayouter.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterQueue.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterSameAsParent.h"
#include "ZoduDideruz/GLToolkit/YGLLayouterStack.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class YGLLayouterTest : public halvane::test::RenderManagerFixture {
protected:
    YSmartPtr<YGLSprite> sprite(YRect frame)
    {
        YSmartPtr<YGLSprite> object = YGLSprite::create(manager.get());
        object->setFrame(frame);
        return object;
    }
    // An owner of the frame with children of these frames, laid out by the layouter.
    YSmartPtr<YGLSprite> owner(YRect frame, YGLLayouter* layouter, const std::vector<YRect>& childFrames)
    {
        YSmartPtr<YGLSprite> object = sprite(frame);
        object->setLayouter(layouter);
        for (YRect childFrame : childFrames) {
            children.push_back(sprite(childFrame));
            object->addChild(children.back().get());
        }
        return object;
    }
    // Holds the children in creation order for the cases to index, and keeps a reference to each
    // for the length of the test.
    std::vector<YSmartPtr<YGLSprite>> children;
};

// Compares exactly, without a tolerance, so expected values must be ones the layout reaches
// without rounding error. A failure is reported at these lines, not at the caller's, which is why
// looping cases add a trace.
void expectFrame(const YGLSprite* sprite, YRect expected)
{
    YRect frame = sprite->frame();
    EXPECT_EQ(frame.x, expected.x);
    EXPECT_EQ(frame.y, expected.y);
    EXPECT_EQ(frame.width, expected.width);
    EXPECT_EQ(frame.height, expected.height);
}

// With margins of 10 on each side, an owner 100 wide leaves 80 of room for children and spacing.
YSmartPtr<YGLLayouterQueue> queue(bool hidesOverflow)
{
    YSmartPtr<YGLLayouterQueue> layouter = YMake<YGLLayouterQueue>();
    layouter->leftMargin = 10;
    layouter->rightMargin = 10;
    layouter->spacing = 5;
    layouter->hidesOverflow = hidesOverflow;
    return layouter;
}

TEST_F(YGLLayouterTest, AQueuePlacesChildrenInARowFromTheLeftMarginCentredAcross)
{
    YSmartPtr<YGLLayouterQueue> layouter = queue(true);
    // Three children of 20 and two gaps of 5 take 70 of the 80 available, so nothing overflows.
    YSmartPtr<YGLSprite> row = owner({0, 0, 100, 40}, layouter.get(), {{0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}});
    layouter->layoutChildren(row.get());
    EXPECT_FALSE(layouter->overflowed);
    for (size_t i = 0; i < 3; ++i) {
        // Each step is the width of 20 plus the spacing of 5, and (40 - 10) / 2 = 15 centres the
        // child across.
        expectFrame(children[i].get(), {10 + 25 * double(i), 15, 20, 10});
        EXPECT_TRUE(children[i]->isShownByLayout());
    }
    // Against the top for 4, the bottom for anything else.
    layouter->alignment = 4;
    layouter->layoutChildren(row.get());
    // The top edge is at 40, so a child 10 high starts at 30.
    expectFrame(children[0].get(), {10, 30, 20, 10});
    layouter->alignment = 1;
    layouter->layoutChildren(row.get());
    expectFrame(children[0].get(), {10, 0, 20, 10});
}

TEST_F(YGLLayouterTest, AnOverflowingQueueHidesWhatEndsPastTheRightMarginUnlessToldNotTo)
{
    for (bool hides : {true, false}) {
        // Drops the first round's children; otherwise the indexes below would still reach those
        // instead of the new owner's.
        children.clear();
        YSmartPtr<YGLLayouterQueue> layouter = queue(hides);
        // Five children of 20 and four gaps of 5 need 120, more than the 80 of room.
        YSmartPtr<YGLSprite> row = owner({0, 0, 100, 20}, layouter.get(), std::vector<YRect>(5, YRect{0, 0, 20, 20}));
        layouter->layoutChildren(row.get());
        EXPECT_TRUE(layouter->overflowed);
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "hides " << hides << ", child " << i);
            // The third child ends at 80, inside the right margin at 90, while the fourth would
            // run from 85 to 105. Hidden children are not placed, so they keep the frame they were
            // created with.
            bool shown = !hides || i < 3;
            EXPECT_EQ(children[i]->isShownByLayout(), shown);
            expectFrame(children[i].get(), shown ? YRect{10 + 25 * double(i), 0, 20, 20} : YRect{0, 0, 20, 20});
        }
        // The flag is worked out afresh each time.
        row->setFrame({0, 0, 200, 20});
        layouter->layoutChildren(row.get());
        EXPECT_FALSE(layouter->overflowed);
    }
}

TEST_F(YGLLayouterTest, FlexibleChildrenShareTheRoomLeftAndNeverGetLessThanNothing)
{
    YSmartPtr<YGLLayouterQueue> layouter = queue(false);
    YSmartPtr<YGLSprite> row = owner({0, 0, 100, 20}, layouter.get(), {{0, 0, 20, 20}, {0, 0, 7, 20}, {0, 0, 20, 20}});
    children[1]->setFlexibleSize(true, true, false);
    layouter->layoutChildren(row.get());
    // 80 of room, 40 fixed and 10 of spacing: 30 for the flexible one, the full height too.
    expectFrame(children[1].get(), {35, 0, 30, 20});
    expectFrame(children[2].get(), {70, 0, 20, 20});

    // The room is now 30 against 50 of fixed widths and spacing. The share of -20 is held at 0, so
    // the last child starts at 35 + 0 + 5 = 40.
    row->setFrame({0, 0, 50, 20});
    layouter->layoutChildren(row.get());
    expectFrame(children[1].get(), {35, 0, 0, 20});
    expectFrame(children[2].get(), {40, 0, 20, 20});
}

TEST_F(YGLLayouterTest, AQueueBoxSumsTheVisibleChildrenWithSpacingAndMargins)
{
    YSmartPtr<YGLLayouterQueue> layouter = queue(true);
    layouter->bottomMargin = 2;
    layouter->topMargin = 3;
    YSmartPtr<YGLSprite> row = owner({0, 0, 100, 20}, layouter.get(), {{0, 0, 20, 10}, {0, 0, 30, 16}, {0, 0, 50, 40}});
    // Takes the third child out of the sums together with its spacing, and its height of 40 out of
    // the largest height.
    children[2]->setVisible(false);
    children[1]->setMinimumSize(12, 4, 0);
    YGLLayoutBox box = layouter->layoutBoxForObject(row.get());
    EXPECT_EQ(box.width, 20 + 5 + 30 + 20.0);
    // The minimum width counts the margins but no spacing between the children.
    EXPECT_EQ(box.minimumWidth, 20 + 12 + 20.0);
    EXPECT_EQ(box.height, 16 + 5.0);
    EXPECT_EQ(box.minimumHeight, 4 + 5.0);

    // Without children: the default box, raised to the object's minimum, then the margins; a
    // maximum below the minimum wins.
    YSmartPtr<YGLSprite> empty = sprite({0, 0, 100, 20});
    empty->setMinimumSize(50, 30, 0);
    // A maximum width of 0 sets no limit; if it did, the width below would be 20 instead of 70.
    empty->setMaximumSize(0, 25, 0);
    box = layouter->layoutBoxForObject(empty.get());
    EXPECT_EQ(box.width, 50 + 20.0);
    EXPECT_EQ(box.height, 25 + 5.0);
    // Only the margins are left here: the object's own minimum of 50 raises the width but not the
    // box's minimum width.
    EXPECT_EQ(box.minimumWidth, 20.0);
}

TEST_F(YGLLayouterTest, AStackPlacesEveryChildFromTheTopDownAndGivesFlexibleOnesWhatIsLeftEvenBelowZero)
{
    YSmartPtr<YGLLayouterStack> layouter = YMake<YGLLayouterStack>();
    YSmartPtr<YGLSprite> column = owner({5, 5, 60, 100}, layouter.get(), {{0, 0, 20, 30}, {0, 0, 10, 10}, {0, 0, 40, 50}});
    children[1]->setFlexibleSize(true, true, false);
    // The flag set here is separate from the shown-by-layout flag, which is still true after the
    // layout below.
    children[2]->setVisible(false); // counted all the same
    YGLLayoutBox box = layouter->layoutBoxForObject(column.get());
    EXPECT_EQ(box.width, 40.0);
    EXPECT_EQ(box.height, 30 + 10 + 50.0);
    EXPECT_TRUE(box.flexibleWidth);
    EXPECT_EQ(box.minimumWidth, 0.0);

    layouter->layoutChildren(column.get());
    // The fixed heights of 30 and 50 leave 20 of the 100 for the flexible child, so going down the
    // children start at 70, 50 and 0. The owner's own origin of (5, 5) plays no part.
    expectFrame(children[0].get(), {20, 70, 20, 30});
    expectFrame(children[1].get(), {0, 50, 60, 20});
    expectFrame(children[2].get(), {10, 0, 40, 50});
    EXPECT_TRUE(children[2]->isShownByLayout());

    // Alignment 2 puts children against the right edge: 60 - 20 = 40 for the first and 60 - 40 =
    // 20 for the third.
    layouter->alignment = 2;
    column->setFrame({5, 5, 60, 60});
    layouter->layoutChildren(column.get());
    expectFrame(children[0].get(), {40, 30, 20, 30});
    // The share is 60 - 80 = -20. Starting from the first child's bottom at 30, the negative
    // height moves the start up to 50, and the third child still ends at 0.
    expectFrame(children[1].get(), {0, 50, 60, -20});
    expectFrame(children[2].get(), {20, 0, 40, 50});
}

TEST_F(YGLLayouterTest, TheBoxLayouterPlacesNothingAndSameAsParentFillsTheOwner)
{
    YSmartPtr<YGLLayouterBox> box = YMake<YGLLayouterBox>();
    YSmartPtr<YGLSprite> a = owner({3, 4, 70.6, 30.2}, box.get(), {{1, 2, 5, 6}});
    box->layoutChildren(a.get());
    expectFrame(children[0].get(), {1, 2, 5, 6});
    YGLLayoutBox layoutBox = box->layoutBoxForObject(a.get());
    EXPECT_EQ(layoutBox.width, 0.0);
    EXPECT_FALSE(box->overflowed);
    EXPECT_TRUE(box->hidesOverflow);

    YSmartPtr<YGLLayouterSameAsParent> same = YMake<YGLLayouterSameAsParent>();
    children[0]->setVisible(false);
    // Called directly, although the owner still has the box layouter set. An invisible child is
    // filled too, from (0, 0) and not from the owner's origin.
    same->layoutChildren(a.get());
    expectFrame(children[0].get(), {0, 0, 70.6, 30.2}); // not truncated
}

TEST_F(YGLLayouterTest, TheOwnersLayoutPassRunsItsLayouterAndLayoutFramesAreTruncated)
{
    YSmartPtr<YGLLayouterQueue> layouter = queue(true);
    layouter->leftMargin = 10.7;
    YSmartPtr<YGLSprite> row = owner({0, 0, 100, 21}, layouter.get(), {{0, 0, 20, 10}});
    manager->addRenderer(row.get());
    row->setNeedsLayout();
    // Nothing calls the layouter here, so the new frame shows that the pass did. The left margin
    // of 10.7 becomes 10 and the centred (21 - 10) / 2 = 5.5 becomes 5.
    frame();
    expectFrame(children[0].get(), {10, 5, 20, 10});
}

} // namespace
