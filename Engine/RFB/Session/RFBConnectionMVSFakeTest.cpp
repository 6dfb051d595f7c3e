// A session at the Apple "high" quality against the fake Apple server, whose full updates are MVS
// rectangles made by its own encoder: the picture the encoder meant reaches the framebuffer,
// including a cache reference the session must not fail on.

#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace halvane::test;
using halvane::test::vncsession::waitUntil;

namespace {

// The framebuffer as the hex of its RGB bytes, rows from the top, as the fake prints a picture.
std::string mvsFakeScreen(HVGLFrameBufferLayer* layer)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string rgb;
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    const bool blueFirst = framebuffer->pixelFormat() == kYBitmapFormatBGRA32;
    if (YBitmapIs32Bit(framebuffer->pixelFormat()))
        for (int64_t y = 0; y < framebuffer->size().height; ++y) {
            const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
            for (int64_t x = 0; x < framebuffer->size().width; ++x) {
                const uint8_t* p = row + x * 4;
                for (uint8_t c : {p[blueFirst ? 2 : 0], p[1], p[blueFirst ? 0 : 2]}) {
                    rgb += kDigits[c >> 4];
                    rgb += kDigits[c & 15];
                }
            }
        }
    layer->unlock();
    return rgb;
}

} // namespace

TEST(RFBConnectionMVSFake, HighQualityShowsTheEncodersPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    AppleInputFake fake(1, "-");
    ASSERT_TRUE(fake.error.empty()) << fake.error;
    InputSession session(fake.port, [](RFBSettings* entry) {
        entry->setServerType(ystr("apple").get());
        entry->setSecurityType(1);
        entry->setAppleQualityLevel(ystr("apple.qualityLevelHigh").get());
    });
    ASSERT_TRUE(session.startAndShow()) << fake.output();
    std::vector<std::string> pictures = fake.linesStartingWith("MVSPICTURE ");
    ASSERT_FALSE(pictures.empty()) << fake.output();
    const std::string meant = pictures[0].substr(11);
    ASSERT_EQ(meant.size(), 64u * 48u * 3u * 2u);
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    ASSERT_TRUE(layer);
    // The frame is complete once validated; the wait only covers a slow thread.
    waitUntil([&] { return mvsFakeScreen(layer.get()) == meant; }, kInputBound);
    EXPECT_EQ(mvsFakeScreen(layer.get()), meant);
    EXPECT_EQ(session.recorder->errorCount(), 0);
}
