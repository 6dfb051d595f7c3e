// An item's renderer side is called from its session's protocol thread while the view draws:
// layers come and go and the desktop changes under the frames, and what the last calls left is
// what the item shows.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
