#include "Engine/RemoteConnection/HVRemoteConnectionCursor.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

namespace {

// Before the server says anything the pointer is nowhere and there is no cursor; a new cursor
// replaces image, hotspot and scale together, and a null one leaves no image behind.
TEST(HVRemoteConnectionCursor, ACursorReplacesImageHotspotAndScaleTogether)
{
    HVRemoteConnectionCursor cursor;
    EXPECT_EQ(cursor.pointerPosition().x, -1);
    EXPECT_EQ(cursor.pointerPosition().y, -1);
    EXPECT_FALSE(cursor.image());
    EXPECT_EQ(cursor.scale(), 1.0);

    YSmartPtr<YBitmapGeneric> image = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    cursor.setCursor(image.get(), YIntPoint{3, 4}, 2.0);
    cursor.setPointerPosition(YIntPoint{100, 200});
    EXPECT_EQ(cursor.image().get(), image.get());
    EXPECT_EQ(cursor.hotspot().x, 3);
    EXPECT_EQ(cursor.hotspot().y, 4);
    EXPECT_EQ(cursor.scale(), 2.0);

    cursor.setCursor(nullptr, YIntPoint{0, 0}, 1.0);
    EXPECT_FALSE(cursor.image());
    EXPECT_EQ(cursor.hotspot().x, 0);
    EXPECT_EQ(cursor.scale(), 1.0);
    EXPECT_EQ(cursor.pointerPosition().x, 100) << "the pointer stays where it was";
}

} // namespace
