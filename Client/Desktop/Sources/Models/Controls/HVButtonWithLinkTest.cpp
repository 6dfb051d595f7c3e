/*
 * Runs one link button against the fake backend: what it draws, how hovering changes that, and how
 * a resize changes its tracking area. The steps share the button, so each starts from the state
 * the one before left.
 */
#include "Client/Desktop/Sources/Models/Controls/HVButtonWithLink.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <gtest/gtest.h>

TEST(HVButtonWithLink, DrawsOnlyItsTitleUnderlinedWhileHovered)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVButtonWithLink> button = YMake<HVButtonWithLink>(YRect{10, 10, 120, 20});
    button->setTitle(YString::stringWithUTF8String("Learn more").get());
    EXPECT_EQ(button->focusRingType(), HVButtonWithLink::kFocusRingTypeNone);
    EXPECT_TRUE(button->drawsItself());
    HVFakeViewPeer* peer = HVFakeBackend::peerOf(button.get());

    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(button.get());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].op, "text");
    EXPECT_EQ(drawn[0].text, "Learn more");
    // Drawing is in the button's own coordinates, so the frame's origin of 10, 10 does not show up
    // here.
    EXPECT_TRUE(YEqualRects(drawn[0].rect, YRect{0, 0, 120, 20}));
    EXPECT_EQ(drawn[0].style.fontSize, 12);
    EXPECT_EQ(drawn[0].style.alignment, HVTextAlignment::center);
    EXPECT_EQ(drawn[0].color.rgb(), HVColor::linkColor().rgb());
    EXPECT_FALSE(drawn[0].style.underline);

    // The count is taken after the first draw, so the difference of 1 belongs to mouseEntered
    // alone.
    int before = peer->displayRequests;
    button->mouseEntered(HVEvent{});
    EXPECT_TRUE(button->hovered());
    EXPECT_EQ(peer->displayRequests, before + 1);
    EXPECT_TRUE(HVFakeBackend::draw(button.get())[0].style.underline);
    button->mouseExited(HVEvent{});
    EXPECT_FALSE(HVFakeBackend::draw(button.get())[0].style.underline);

    // Resized, the tracking area follows the new bounds.
    EXPECT_TRUE(YEqualRects(button->trackingArea(), YRect{0, 0, 120, 20}));
    button->setFrameSize(YSize{200, 24});
    // The tracking area is renewed in layout(), so the pass must run before the check.
    button->layoutSubtreeIfNeeded();
    EXPECT_TRUE(YEqualRects(button->trackingArea(), YRect{0, 0, 200, 24}));
    HVUIBackend::setShared(nullptr);
}
