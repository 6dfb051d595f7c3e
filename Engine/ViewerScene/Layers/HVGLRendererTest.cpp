/*
 * Checks the renderer without a view attached: which layers it takes, how it keeps the desktop
 * rectangle, and that cleanup ends both for good. The first test creates it by its abstract class
 * name, the others directly. The last one runs cleanup against a second thread that keeps calling,
 * which is how the session uses it.
 */
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A layer of the abstract kind only, which the renderer must not take.
class ForeignLayer : public HVPLayer {
public:
    YIntRect contentRect() const override { return {}; }
    void setContentRect(YIntRect) override {}
    YIntRect frameRect() const override { return {}; }
    void setFrameRect(YIntRect) override {}
    void addChangedRect(YIntRect) override {}
};

TEST(HVGLRenderer, BeforeAnyViewItHoldsLayersAndTheDesktopRectangle)
{
    // Asks the factory for the abstract name; the object that comes back must be the concrete
    // renderer and answer casts to both of its interfaces.
    YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), HVGLRenderer::kClassName);
    MHVPRenderer* renderer = YCastPtr<MHVPRenderer>(made.get());
    ASSERT_NE(renderer, nullptr);
    HVGLRenderer* concrete = YCastPtr<HVGLRenderer>(made.get());
    ASSERT_NE(YCastPtr<HVGLScrollRendererDelegate>(made.get()), nullptr);
    EXPECT_FALSE(renderer->renderContext());
    EXPECT_FALSE(renderer->hasContent());

    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> first = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<HVGLFrameBufferLayer> second = HVGLFrameBufferLayer::create(framebuffer.get());
    renderer->addLayer(first.get());
    renderer->addLayer(second.get());
    // The same layer may be held more than once: first, second and first again make three entries,
    // while the foreign layer and null add none.
    renderer->addLayer(first.get());
    auto foreign = YMake<ForeignLayer>();
    renderer->addLayer(foreign.get());
    renderer->addLayer(nullptr);
    EXPECT_EQ(concrete->layerCount(), 3);
    renderer->setDesktopRect({0, 0, 1024, 768});
    EXPECT_EQ(renderer->desktopRect(), (YIntRect{0, 0, 1024, 768}));

    renderer->removeLayer(first.get()); // every entry of it
    EXPECT_EQ(concrete->layerCount(), 1);
    EXPECT_EQ(concrete->layerAtIndex(0).get(), second.get());
    // After the removal one entry is left, so index 1 is past the end and gives null.
    EXPECT_FALSE(concrete->layerAtIndex(1));
    // Removing a layer that was never taken must leave the others alone.
    renderer->removeLayer(foreign.get());
    EXPECT_EQ(concrete->layerCount(), 1);

    // Nothing but the session's side works before attach.
    concrete->setFrame(1, 1, 1, {0, 0, 100, 100});
    EXPECT_FALSE(concrete->render());
    EXPECT_FALSE(concrete->captureScreen({0, 0}));
    EXPECT_FALSE(concrete->attach(nullptr));
    // Cleanup has to work on a renderer that was never attached.
    concrete->cleanup();
}

TEST(HVGLRenderer, AfterCleanupTheSessionsCallsDoNothing)
{
    auto renderer = YMake<HVGLRenderer>();
    auto framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    renderer->addLayer(layer.get());
    renderer->setDesktopRect({0, 0, 640, 480});
    renderer->cleanup();
    // Cleanup resets the 640 by 480 rectangle to zeros; the calls after it must not bring back a
    // layer or a size.
    EXPECT_EQ(renderer->desktopRect(), (YIntRect{0, 0, 0, 0}));
    renderer->addLayer(layer.get());
    renderer->setDesktopRect({0, 0, 800, 600});
    renderer->removeLayer(layer.get());
    renderer->setTransparentMode(true);
    renderer->setWindowMode();
    EXPECT_EQ(renderer->layerCount(), 0);
    EXPECT_EQ(renderer->desktopRect(), (YIntRect{0, 0, 0, 0}));
    EXPECT_FALSE(renderer->hasContent());
    EXPECT_FALSE(renderer->renderContext());
    renderer->cleanup(); // a second one changes nothing
    EXPECT_FALSE(renderer->render());
}

// The session's protocol thread keeps adding layers and setting the desktop while the view lets
// the renderer go; the sanitizers see any unguarded access.
TEST(HVGLRenderer, CleanupWhileTheSessionThreadKeepsCalling)
{
    // Repeated because the two threads overlap differently from round to round.
    for (int round = 0; round < 20; ++round) {
        auto renderer = YMake<HVGLRenderer>();
        auto framebuffer = YMake<RFBFramebuffer>(0);
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
        // Atomic, since both threads use these flags without a lock.
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        std::thread session([&] {
            for (int64_t i = 0; !stop; ++i) {
                renderer->addLayer(layer.get());
                // The width runs from 100 to 106, so the rectangle keeps changing while cleanup
                // resets it.
                renderer->setDesktopRect({0, 0, 100 + i % 7, 100});
                (void)renderer->desktopRect();
                renderer->removeLayer(layer.get());
                // Set at the end of a pass, so the main thread goes on after a full add, set and
                // remove.
                started = true;
            }
        });
        while (!started) std::this_thread::yield();
        // The session loop is still running here, which makes cleanup overlap its calls.
        renderer->cleanup();
        stop = true;
        // Joined before the check, so the last late calls are over, and before the round ends,
        // because the thread uses this round's locals by reference.
        session.join();
        // Holds even when setDesktopRect ran after cleanup, since later calls must be ignored.
        EXPECT_EQ(renderer->desktopRect(), (YIntRect{0, 0, 0, 0}));
    }
}

} // namespace
