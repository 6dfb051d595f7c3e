// The bitmap over the GDI's screen: the GDI's memory, size and format at the time of each call.

#include "RDP/client/YBitmapRDPGDI.h"
#include "RDP/gdi/RdpGdiTestSupport.h"

#include <gtest/gtest.h>

namespace {

class YBitmapRDPGDITest : public halvane::test::rdp::GdiTest {};

TEST_F(YBitmapRDPGDITest, AnswersFromTheGdiAndFollowsItsResize)
{
    struct Case {
        uint32_t depth, flags;
        YBitmapPixelFormat format;
        int64_t bytesPerPixel;
    } cases[] = {{32, 0x21, kYBitmapFormatBGRA32, 4}, {32, 0x23, kYBitmapFormatRGBA32, 4},
                 {16, 0x09, kYBitmapFormatRGB565, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        makeGdi(c.depth, c.flags, 64, 48);
        // The bitmap takes its format once, in its constructor, so each case makes a new one after
        // makeGdi; size, row length and pixels are read from the GDI at each call.
        auto bitmap = YMake<YBitmapRDPGDI>(gdi.get());
        EXPECT_EQ(bitmap->pixelFormat(), c.format);
        bitmap->setPixelFormat(kYBitmapFormatRGB555); // ignored: the GDI decides
        EXPECT_EQ(bitmap->pixelFormat(), c.format);
        EXPECT_EQ(bitmap->size(), (YIntSize{64, 48}));
        EXPECT_EQ(bitmap->bytesPerPixel(), c.bytesPerPixel);
        // Rows are packed without padding: at 4 bytes a pixel a row is 256 bytes, so row 3 starts
        // at byte 768 and the whole is 12288.
        EXPECT_EQ(bitmap->bytesPerRow(), 64 * c.bytesPerPixel);
        EXPECT_EQ(bitmap->dataSize(), 64 * 48 * c.bytesPerPixel);
        EXPECT_EQ(bitmap->pixels(), gdi->primaryPixels);
        EXPECT_EQ(bitmap->pixelsOfRow(3), gdi->primaryPixels + 3 * 64 * c.bytesPerPixel);
        EXPECT_EQ(bitmap->setSize(10, 10), kYResultOK);
        EXPECT_EQ(bitmap->size(), (YIntSize{64, 48}));
        // The bitmap was made before this resize, so the new size and pixel pointer show that it
        // keeps no copy of either.
        gdi->resize(80, 20);
        EXPECT_EQ(bitmap->size(), (YIntSize{80, 20}));
        EXPECT_EQ(bitmap->pixels(), gdi->primaryPixels);
        EXPECT_EQ(bitmap->dataSize(), 80 * 20 * c.bytesPerPixel);
    }
    EXPECT_EQ(YBitmapRDPGDI::formatForGdiCode(0x10010555), kYBitmapFormatRGB555);
    // One digit away from the RGB565 code 0x10010565: codes must match whole, or the answer is -1.
    EXPECT_EQ(YBitmapRDPGDI::formatForGdiCode(0x10020565), -1);
}

} // namespace
