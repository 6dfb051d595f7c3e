#pragma once
// What the multi-viewer's drawn tests share: a multi-viewer renderer over a llvmpipe context of the
// test's size (EGL without a display), driven as its views drive it; a recorder of the six
// callback lists as text, so that a test compares whole sequences; framebuffer layers over known
// pictures; and the view read back.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include "Tests/Support/FakeClock.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvane::test {

class MultiViewerRecorder : public YObject {
public:
    void bind(HVGLMultiViewerRenderer* renderer)
    {
        renderer->itemScaleChanged.addSynchronous(this, &MultiViewerRecorder::scale);
        renderer->pageNumberChanged.addSynchronous(this, &MultiViewerRecorder::pages);
        renderer->slideshowStopped.addSynchronous(this, &MultiViewerRecorder::stopped);
        renderer->selectedItemChanged.addSynchronous(this, &MultiViewerRecorder::selected);
        renderer->itemDoubleClicked.addSynchronous(this, &MultiViewerRecorder::doubleClicked);
        renderer->itemRemoved.addSynchronous(this, &MultiViewerRecorder::removed);
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::vector<std::string> calls;

private:
    void scale(int32_t index, float value)
    {
        calls.push_back("scale " + std::to_string(index) + " " + std::to_string(value).substr(0, 6));
    }
    void pages(int32_t count) { calls.push_back("pages " + std::to_string(count)); }
    void stopped() { calls.push_back("slideshow stopped"); }
    void selected(int32_t index) { calls.push_back("selected " + std::to_string(index)); }
    void doubleClicked(int32_t index) { calls.push_back("double " + std::to_string(index)); }
    void removed(int32_t index) { calls.push_back("removed " + std::to_string(index)); }
};

// Rectangles equal to a millionth of a point.
inline testing::AssertionResult sameRect(YRect actual, YRect expected)
{
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.width, expected.width) &&
        near(actual.height, expected.height))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                       << actual.height << ") is not (" << expected.x << ", " << expected.y << ", "
                                       << expected.width << ", " << expected.height << ")";
}

// A desktop of the size filled by the function (0xAABBGGRR of pixel x, y).
inline YSmartPtr<RFBFramebuffer> pictureFramebuffer(int64_t width, int64_t height,
                                                    const std::function<uint32_t(int64_t, int64_t)>& rgba,
                                                    bool complete = true)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    framebuffer->setPhysicalSize(width, height);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) framebuffer->fillRectRGBA(rgba(x, y), {x, y, 1, 1});
    framebuffer->setComplete(complete);
    return framebuffer;
}

class MultiViewerFixture : public ::testing::Test {
protected:
    // With the test clock, animations and the slideshow move only when advance says so.
    void start(int32_t width, int32_t height, int32_t items, bool testClock = true)
    {
        if (testClock) clock.emplace();
        std::string error;
        viewWidth = width;
        viewHeight = height;
        // Without depth, as the multi-viewer's window is made.
        LockedGLContext made = makeLockedGLContext(width, height, &error, false);
        platform = made.platform;
        context = made.context;
        ASSERT_TRUE(platform) << "no OpenGL context: " << error;
        renderer = YMake<HVGLMultiViewerRenderer>(context.get());
        ASSERT_TRUE(renderer->renderManager()->stateManager());
        renderer->setItemsCount(items);
        renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
        renderer->setFrame(1, 1, 1, {0, 0, double(width), double(height)});
        recorder = YMake<MultiViewerRecorder>();
        recorder->bind(renderer.get());
        frames(2);
        recorder->take();
    }
    void TearDown() override
    {
        layers.clear();
        if (renderer) renderer->cleanup();
        pumpPending();
        renderer = nullptr;
        context = nullptr;
        if (platform) platform->unlock();
        platform = nullptr;
        clock.reset();
    }
    // Two frames that start what is pending (a layout animates in the prepare pass, and an
    // animation's clock starts at its first step), the test clock moved on, then the frames the
    // change needs.
    void advance(double seconds, int count = 2)
    {
        frames(2);
        if (clock) clock->advanceSeconds(seconds);
        frames(count);
    }
    // Long enough for every animation to end, and for the tiles' pictures scaled meanwhile to be
    // drawn.
    void settle()
    {
        advance(1.0, 3);
        drawScaledPictures();
    }
    // The passes the frames found due run on the scaling thread; the frames after draw them.
    void drawScaledPictures()
    {
        frame();
        ASSERT_TRUE(renderer->scaler()->waitUntilIdle(10)) << "the tiles' pictures were not scaled within 10 s";
        frames(2);
    }
    // The posted commit, then a frame whatever changed.
    bool frame()
    {
        pumpPending();
        renderer->renderManager()->setNeedsRedraw();
        return renderer->renderFrame();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) frame();
    }
    HVGLMultiViewerPager* pager() { return renderer->pager(); }
    HVGLMultiViewerItem* item(int32_t index) { return renderer->itemAt(index); }
    // A framebuffer layer over the picture, handed to the item's renderer as a session does.
    HVGLFrameBufferLayer* showDesktop(int32_t index, RFBFramebuffer* framebuffer)
    {
        YIntSize size = framebuffer->size();
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer);
        layer->setContentRect({0, 0, size.width, size.height});
        layer->setFrameRect({0, 0, size.width, size.height});
        YSmartPtr<MHVPRenderer> target = renderer->rendererForItem(index);
        target->addLayer(layer.get());
        target->setDesktopRect({0, 0, size.width, size.height});
        layers.push_back(layer);
        return layer.get();
    }
    // The centre of the item's tile in view points (the page it is on scrolled to).
    YPoint centreOf(int32_t index)
    {
        YRect f = item(index)->appliedFrame();
        YPoint offset = pager()->appliedContentOffset();
        return {f.x + f.width / 2 - offset.x + viewWidth / 2.0, f.y + f.height / 2 - offset.y + viewHeight / 2.0};
    }
    void tap(YPoint at, int64_t taps = 1) { renderer->processEvent(YGLTapEvent::create(1, taps, at.x, at.y).get()); }
    std::vector<uint8_t> readBack()
    {
        std::vector<uint8_t> pixels(size_t(viewWidth) * size_t(viewHeight) * 4);
        renderer->renderManager()->stateManager()->readPixels(0, 0, viewWidth, viewHeight, pixels.data(), 0);
        return pixels;
    }
    // 0xRRGGBB of view pixel (x, y) counted from the top.
    uint32_t viewPixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(viewHeight - 1 - y) * size_t(viewWidth) + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    std::optional<FakeClock> clock;
    YSmartPtr<YGLEGLContext> platform;
    YSmartPtr<YGLContext> context;
    YSmartPtr<HVGLMultiViewerRenderer> renderer;
    YSmartPtr<MultiViewerRecorder> recorder;
    std::vector<YSmartPtr<HVGLFrameBufferLayer>> layers;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
};

} // namespace halvane::test
