// The pixel format the reader asks the server for, matched to the local framebuffer formats.

#include "Engine/RFB/Client/RFBClientPixelFormats.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs the two local formats with a requested depth, and checks both the wire format
// that wireFormatFor fills in and the code it reports for it.
TEST(RFBClientPixelFormats, EachDepthAsksForTheLocalLayoutAndOthersAreRefused)
{
    struct Case {
        YBitmapPixelFormat format16;
        YBitmapPixelFormat format32;
        int32_t bits;
        int32_t code;
        int32_t depth;
        int32_t redShift;
        int32_t greenMax;
        int32_t blueShift;
        const char* logged;
    };
    // Green max gives the field's width: 63 is six bits, so 565 has red at bit 11, where 555, with
    // 31, has it at bit 10. In the 8-bit row green max 7 is three bits and blue starts at bit 6.
    // The 32-bit rows have depth 24 because the fourth byte carries no colour.
    const Case cases[] = {
        {kYBitmapFormatRGB565, kYBitmapFormatBGRA32, 8, 5, 8, 0, 7, 6, "setting 8bpp pixel format."},
        {kYBitmapFormatRGB555, kYBitmapFormatBGRA32, 16, 1, 16, 10, 31, 0, "setting 555 pixel format."},
        {kYBitmapFormatRGB565, kYBitmapFormatBGRA32, 16, 3, 16, 11, 63, 0, "setting 565 pixel format."},
        {kYBitmapFormatRGB565, kYBitmapFormatBGRA32, 32, 2, 24, 16, 255, 0, "setting 32bpp BGRA pixel format."},
        {kYBitmapFormatRGB565, kYBitmapFormatRGBA32, 32, 0, 24, 0, 255, 16, "setting 32bpp RGBA pixel format."},
    };
    for (const Case& c : cases) {
        halvane::test::LogCapture log;
        RFBClientPixelFormats formats(c.format16, c.format32);
        RFBPixelFormat format;
        int32_t code = -1;
        ASSERT_TRUE(formats.wireFormatFor(c.bits, &format, &code, nullptr)) << c.logged;
        EXPECT_EQ(code, c.code) << c.logged;
        EXPECT_EQ(format.bitsPerPixel, c.bits) << c.logged;
        EXPECT_EQ(format.depth, c.depth) << c.logged;
        EXPECT_EQ(format.redShift, c.redShift) << c.logged;
        EXPECT_EQ(format.greenMax, c.greenMax) << c.logged;
        EXPECT_EQ(format.blueShift, c.blueShift) << c.logged;
        EXPECT_EQ(format.trueColour, 1);
        EXPECT_EQ(format.bigEndian, 0);
        // The 16-bit choices are logged at debug level, the 8- and 32-bit ones at info.
        EXPECT_TRUE(log.contains("RFBClient", c.bits == 16 ? kYLogLevelDebug : kYLogLevelInfo, c.logged)) << c.logged;
    }
    RFBClientPixelFormats formats(kYBitmapFormatRGB565, kYBitmapFormatBGRA32);
    RFBPixelFormat format;
    // No format has the code -1, so finding it unchanged below shows that a refused depth writes
    // no code.
    int32_t code = -1;
    for (int32_t bits : {0, 15, 24, 64}) EXPECT_FALSE(formats.wireFormatFor(bits, &format, &code, nullptr)) << bits;
    EXPECT_EQ(code, -1);
    // wireFormatFor only proposes a format: the current code keeps its initial 5 until
    // setCurrentCode is called.
    EXPECT_EQ(formats.currentCode(), 5);
    EXPECT_EQ(formats.localFormatFor(16), kYBitmapFormatRGB565);
    EXPECT_EQ(formats.localFormatFor(8), kYBitmapFormatBGRA32);
}

} // namespace
