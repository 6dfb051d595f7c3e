// The VNC session's picture on its own: it is made once and kept, a resize gives an incomplete
// framebuffer of the new size, and a dropped connection's picture stays unscaled and incomplete
// until the new one is complete.

#include "Engine/RFB/Session/RFBConnectionPicture.h"

#include <gtest/gtest.h>

TEST(RFBConnectionPicture, ItIsMadeOnceAndResizedIncomplete)
{
    RFBConnectionPicture picture;
    EXPECT_FALSE(picture.exists());
    EXPECT_EQ(picture.scale(), 1.0) << "no framebuffer yet";
    EXPECT_EQ(picture.size().width, 0);
    picture.make(kYBitmapFormatRGBA32);
    ASSERT_TRUE(picture.exists());
    RFBFramebuffer* made = picture.framebuffer().get();
    picture.make(kYBitmapFormatRGBA32);
    EXPECT_EQ(picture.framebuffer().get(), made) << "a reconnect keeps the picture";

    ASSERT_GE(picture.resize(64, 48), 0);
    EXPECT_EQ(picture.size().width, 64);
    EXPECT_EQ(picture.lockedSize().height, 48);
    EXPECT_FALSE(picture.framebuffer()->isComplete());
}

TEST(RFBConnectionPicture, ADroppedConnectionsPictureStaysUnscaledAndIncomplete)
{
    RFBConnectionPicture picture;
    picture.showAsDropped();
    EXPECT_FALSE(picture.exists()) << "nothing to show before the first handshake";
    picture.make(kYBitmapFormatRGBA32);
    ASSERT_GE(picture.resize(64, 48), 0);
    picture.setScale(2.0);
    picture.framebuffer()->setComplete(true);
    EXPECT_EQ(picture.scale(), 2.0);
    picture.showAsDropped();
    EXPECT_EQ(picture.scale(), 1.0);
    EXPECT_FALSE(picture.framebuffer()->isComplete());

    EXPECT_FALSE(picture.isShown());
    picture.show(nullptr);
    EXPECT_TRUE(picture.isShown()) << "handed over even while no renderer shows the session";
    picture.hide(nullptr);
    EXPECT_FALSE(picture.isShown());
}
