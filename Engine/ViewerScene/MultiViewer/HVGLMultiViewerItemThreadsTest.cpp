// An item's renderer side is called from its session's protocol thread while the view draws:
// layers come and go and the desktop changes under the frames, and what the last calls left is
// what the item shows; a session paints a wide desktop while the scaling thread makes the tile's
// picture of it, and the tile ends with the last picture painted.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace halvane::test;

namespace {

class HVGLMultiViewerItemThreads : public MultiViewerFixture {};

TEST_F(HVGLMultiViewerItemThreads, ASessionThreadChangesLayersAndTheDesktopWhileFramesAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(start(328, 367, 1, false));
    YSmartPtr<RFBFramebuffer> framebuffer = pictureFramebuffer(64, 48, [](int64_t x, int64_t y) {
        return 0xFF000000u | uint32_t(x * 4) | uint32_t(y * 5) << 8;
    });
    YSmartPtr<HVGLFrameBufferLayer> kept = HVGLFrameBufferLayer::create(framebuffer.get());
    kept->setContentRect({0, 0, 64, 48});
    kept->setFrameRect({0, 0, 64, 48});
    YSmartPtr<MHVPRenderer> target = renderer->rendererForItem(0);
    std::atomic<bool> done{false};
    std::thread session([&] {
        for (int i = 0; i < 40; ++i) {
            YSmartPtr<HVGLFrameBufferLayer> passing = HVGLFrameBufferLayer::create(framebuffer.get());
            target->addLayer(passing.get());
            target->setDesktopRect({0, 0, 64 + i, 48});
            framebuffer->addDirtyRect({0, 0, 64, 48});
            target->removeLayer(passing.get());
        }
        target->addLayer(kept.get());
        target->setDesktopRect({0, 0, 64, 48});
        done = true;
    });
    while (!done) frame();
    session.join();
    frames(3);
    YSmartPtr<YArray> held = item(0)->layerHolder()->layers();
    ASSERT_EQ(held->count(), 1u);
    EXPECT_EQ(held->objectAtIndex(0), static_cast<YObject*>(kept.get()));
    EXPECT_EQ(target->desktopRect(), (YIntRect{0, 0, 64, 48}));
    EXPECT_TRUE(item(0)->layerHolder()->isVisibleApplied());
    kept->setHolder(nullptr);
}

TEST_F(HVGLMultiViewerItemThreads, ASessionPaintsAWideDesktopWhileItsPictureIsScaled)
{
    ASSERT_NO_FATAL_FAILURE(start(328, 367, 1, false));
    YSmartPtr<RFBFramebuffer> desktop = YMake<RFBFramebuffer>(0);
    desktop->setInternalFormat(kYBitmapFormatRGBA32);
    desktop->setPhysicalSize(1280, 800);
    desktop->fillRectRGBA(0xFF000000u, {0, 0, 1280, 800});
    desktop->setComplete(true);
    HVGLFrameBufferLayer* layer = showDesktop(0, desktop.get());
    std::atomic<bool> done{false};
    std::thread session([&] {
        // Bands of colour as a session's updates, written under the layer's lock; blue last.
        for (int i = 0; i < 80; ++i) {
            std::lock_guard<HVGLFrameBufferLayer> writing(*layer);
            const YIntRect band{0, (i % 8) * 100, 1280, 100};
            desktop->fillRectRGBA(i < 72 ? (i % 2 ? 0xFF0000FFu : 0xFF00FF00u) : 0xFFFF0000u, band);
            desktop->addDirtyRect(band);
        }
        done = true;
    });
    while (!done) frame();
    session.join();
    // The tile is 300 wide: the desktop is drawn at 0.234, through a picture. Its centre shows
    // blue once the last passes are drawn.
    uint32_t centre = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        drawScaledPictures();
        std::vector<uint8_t> pixels = readBack();
        centre = viewPixel(pixels, 164, 162);
        if (centre == 0x0000FFu && layer->picture()) break;
    }
    EXPECT_EQ(centre, 0x0000FFu);
    ASSERT_TRUE(layer->picture());
    EXPECT_EQ(layer->picture()->size(), (YIntSize{300, 188}));
}

} // namespace
