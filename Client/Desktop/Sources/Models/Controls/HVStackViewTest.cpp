#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"

#include <gtest/gtest.h>

namespace {

// A view with a natural size, as the stack's controls have.
class SizedView : public HVView {
public:
    explicit SizedView(YSize size) : size_(size) {}
    YSize intrinsicContentSize() const override { return size_; }

private:
    YSize size_;
};

class StackView : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        stack = YMake<HVStackView>(YRect{0, 0, 300, 40});
        a = YMake<SizedView>(YSize{30, 20});
        b = YMake<SizedView>(YSize{40, 20});
        c = YMake<SizedView>(YSize{50, 10});
        stack->setEdgeInsets(HVEdgeInsets{0, 10, 0, 20});
        stack->addView(a.get(), kHVStackViewGravityLeading);
        stack->addView(b.get(), kHVStackViewGravityLeading);
        stack->addView(c.get(), kHVStackViewGravityTrailing);
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    void layout() { stack->layoutSubtreeIfNeeded(); }
    static double right(HVView* v) { return v->frame().x + v->frame().width; }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<HVStackView> stack;
    YSmartPtr<HVView> a, b, c;
};

} // namespace

TEST_F(StackView, InsetsSpacingAndTheClosingRule)
{
    layout();
    EXPECT_EQ(a->frame().x, 10);
    EXPECT_EQ(b->frame().x, right(a.get()) + 8);
    EXPECT_EQ(right(c.get()), 300 - 20);
    EXPECT_EQ(right(b.get()), c->frame().x);
    // Centred across the axis.
    EXPECT_EQ(c->frame().y, 15);

    // With flex, B keeps its width and the gap to C may widen.
    stack->setShouldFlex(true);
    layout();
    EXPECT_EQ(b->frame().width, 40);
    EXPECT_LE(right(b.get()), c->frame().x);
}

TEST_F(StackView, CustomSpacingsHiddenViewsAndGroups)
{
    stack->setCustomSpacing(4, a.get());
    layout();
    EXPECT_EQ(b->frame().x, right(a.get()) + 4);
    // Removed and added again: the custom spacing is gone.
    stack->removeView(a.get());
    EXPECT_EQ(a->superview(), nullptr);
    stack->addView(a.get(), kHVStackViewGravityLeading);
    layout();
    EXPECT_EQ(a->frame().x, right(b.get()) + 8);

    // Hiding the last leading view joins the one before to the trailing group.
    stack->setViewHidden(a.get(), true);
    layout();
    EXPECT_EQ(right(b.get()), c->frame().x);
    EXPECT_TRUE(stack->isViewHidden(a.get()));

    // Gravity 2 adds nothing; twice into one group keeps one entry; both groups hold it.
    YSmartPtr<HVView> d = YMake<SizedView>(YSize{10, 10});
    stack->addView(d.get(), kHVStackViewGravityCenter);
    EXPECT_EQ(d->superview(), nullptr);
    stack->addView(c.get(), kHVStackViewGravityTrailing);
    EXPECT_EQ(stack->trailingViews().size(), 1u);
    stack->addView(c.get(), kHVStackViewGravityLeading);
    EXPECT_EQ(stack->views().size(), 4u);
    stack->removeView(c.get());
    EXPECT_EQ(stack->views().size(), 2u);
}

TEST_F(StackView, VerticalViewsTakeTheStacksWidthAndOnlyTheSetColourIsDrawn)
{
    stack->setFrame(YRect{0, 0, 100, 200});
    stack->setOrientation(kHVStackOrientationVertical);
    stack->setEdgeInsets(HVEdgeInsets{5, 0, 0, 0});
    stack->setShouldFlex(true);
    layout();
    EXPECT_EQ(a->frame().width, 100);
    // The first leading view hangs 5 below the top.
    EXPECT_EQ(a->frame().y + a->frame().height, 195);

    stack->setBackgroundColorLight(HVColorValue{1, 1, 1, 1});
    HVAppearance::setDark(true);
    EXPECT_TRUE(HVFakeBackend::draw(stack.get()).empty());
    HVAppearance::setDark(false);
    ASSERT_EQ(HVFakeBackend::draw(stack.get()).size(), 1u);
}
