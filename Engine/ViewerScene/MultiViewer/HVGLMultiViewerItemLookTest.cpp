// The tiles' look: a new tile takes the colours and what shows as the look stands, and a colour
// never set leaves the tile's own.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItemLook.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"

#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

class HVGLMultiViewerItemLookTest : public MultiViewerFixture {
protected:
    YSmartPtr<HVGLMultiViewerItem> newItem() { return HVGLMultiViewerItem::create(renderer->renderManager()); }
};

TEST_F(HVGLMultiViewerItemLookTest, ANewTileTakesTheLookAndKeepsItsOwnColoursWhereNoneWasSet)
{
    // A fatal assertion inside start() returns from start() alone; the macro ends the test too.
    ASSERT_NO_FATAL_FAILURE(start(600, 400, 0));
    YSmartPtr<HVGLMultiViewerItem> plain = newItem();
    // Read before the look is applied, so the test does not depend on which colour a tile starts
    // with.
    const YSmartPtr<YColor> ownTitle = plain->titleLabel()->textColor();
    HVGLMultiViewerItemLook look;
    look.applyTo(plain.get());
    EXPECT_EQ(plain->titleLabel()->textColor(), ownTitle);
    // No setter has run yet, so this checks that both flags start as true.
    EXPECT_TRUE(plain->footer()->wantsShown());
    EXPECT_TRUE(plain->userIcon()->isVisibleApplied());

    // The two colours differ, so a look that swapped title and subtitle would fail below.
    const YSmartPtr<YColor> title = YColor::colorWithRGBA(10, 20, 30, 255);
    const YSmartPtr<YColor> subtitle = YColor::colorWithRGBA(40, 50, 60, 255);
    look.setTitleColor(title.get());
    look.setSubtitleColor(subtitle.get());
    look.setServerInfoVisible(false);
    look.setUserIconVisible(false);
    // The setters above store values in the look and touch no tile, so a fresh tile is made and
    // given the look after them.
    YSmartPtr<HVGLMultiViewerItem> styled = newItem();
    look.applyTo(styled.get());
    EXPECT_EQ(styled->titleLabel()->textColor(), title);
    EXPECT_EQ(styled->subtitleLabel()->textColor(), subtitle);
    EXPECT_FALSE(styled->footer()->wantsShown());
    EXPECT_FALSE(styled->userIcon()->isVisibleApplied()) << "hidden at once, without a fade";
}

} // namespace
