/*
 * Takes a plain and a secure field through one scenario on a fake backend that records redraw
 * requests and drawing operations. The steps build on each other: the request count runs from the
 * first switch to the last, so an inserted state change can shift later expectations.
 */
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorIndication.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"

#include <gtest/gtest.h>

TEST(HVTextFieldWithErrorIndication, RedFrameOnlyWithABackgroundAndOneRedrawPerChange)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVTextFieldWithErrorIndication> field = YMake<HVTextFieldWithErrorIndication>(YRect{0, 0, 100, 22});
    HVFakeViewPeer* peer = HVFakeBackend::peerOf(field.get());
    EXPECT_TRUE(HVFakeBackend::draw(field.get()).empty());
    field->setIsErrorIndicatingShown(true);
    // Repeating the same value must not ask for another redraw: two calls, one request.
    field->setIsErrorIndicatingShown(true);
    EXPECT_EQ(peer->displayRequests, 1);
    std::vector<HVFakeDrawing> drawings = HVFakeBackend::draw(field.get());
    ASSERT_EQ(drawings.size(), 3u);
    EXPECT_EQ(drawings[0].op, "antialias");
    EXPECT_FALSE(drawings[0].on);
    EXPECT_EQ(drawings[1].op, "stroke");
    // The line of width 1 runs half a point inside the 100 by 22 field, so it stays within the
    // bounds: 100 - 1 = 99 and 22 - 1 = 21.
    EXPECT_TRUE(YEqualRects(drawings[1].rect, YRect{0.5, 0.5, 99, 21}));
    EXPECT_EQ(drawings[1].lineWidth, 1);
    EXPECT_EQ(drawings[1].color.rgb(), 0xFF3B30u);

    // A bordered field without a drawn background never shows the frame.
    field->setDrawsBackground(false);
    EXPECT_TRUE(HVFakeBackend::draw(field.get()).empty());
    field->setDrawsBackground(true);
    field->setIsErrorIndicatingShown(false);
    EXPECT_TRUE(HVFakeBackend::draw(field.get()).empty());
    // One request for switching on and one for off; the two background changes add none.
    EXPECT_EQ(peer->displayRequests, 2);

    YSmartPtr<HVSecureTextFieldWithErrorIndication> secure = YMake<HVSecureTextFieldWithErrorIndication>(YRect{0, 0, 100, 22});
    secure->setIsErrorIndicatingShown(true);
    EXPECT_EQ(HVFakeBackend::draw(secure.get()).size(), 3u);
    EXPECT_TRUE(secure->isSecure());
    HVUIBackend::setShared(nullptr);
}
