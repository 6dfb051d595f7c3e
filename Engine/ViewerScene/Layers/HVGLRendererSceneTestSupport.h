#pragma once
// What the drawn tests of the viewer renderer share: an HVGLRenderer attached to a llvmpipe
// context of the test's size (EGL without a display), a framebuffer layer over a known picture,
// read-backs, and a recorder bound to every observer list.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"

#include <string>
#include <vector>

namespace halvane::test {

// One call of an observer list, as text, so that a test compares whole sequences.
class RendererRecorder : public YObject {
public:
    void bind(HVGLRenderer* renderer)
    {
        renderer->dockBounceCallback.addSynchronous(this, &RendererRecorder::dockBounce);
        renderer->cursorMovedCallback.addSynchronous(this, &RendererRecorder::cursorMoved);
        renderer->mouseButtonCallback.addSynchronous(this, &RendererRecorder::mouseButton);
        renderer->scrollWheelCallback.addSynchronous(this, &RendererRecorder::scrollWheel);
        renderer->secondaryScrollCallback.addSynchronous(this, &RendererRecorder::secondaryScroll);
        renderer->panStepsXPositiveCallback.addSynchronous(this, &RendererRecorder::stepsXPositive);
        renderer->panStepsXNegativeCallback.addSynchronous(this, &RendererRecorder::stepsXNegative);
        renderer->panStepsYPositiveCallback.addSynchronous(this, &RendererRecorder::stepsYPositive);
        renderer->panStepsYNegativeCallback.addSynchronous(this, &RendererRecorder::stepsYNegative);
        renderer->singleTapCallback.addSynchronous(this, &RendererRecorder::singleTap);
        renderer->twoFingerTapCallback.addSynchronous(this, &RendererRecorder::twoFingerTap);
        renderer->doubleTapCallback.addSynchronous(this, &RendererRecorder::doubleTap);
        renderer->dragStateCallback.addSynchronous(this, &RendererRecorder::dragState);
        renderer->scaleChangedCallback.addSynchronous(this, &RendererRecorder::scaleChanged);
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;

private:
    static std::string at(YIntPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    void dockBounce(int32_t mode) { calls.push_back("dock " + std::to_string(mode)); }
    void cursorMoved(YIntPoint p) { calls.push_back("moved " + at(p)); }
    void mouseButton(YIntPoint p, int32_t button, bool pressed, bool physical)
    {
        calls.push_back("button " + std::to_string(button) + (pressed ? " down " : " up ") + at(p) +
                        (physical ? "" : " emulated"));
    }
    void scrollWheel(YIntPoint p, double delta) { calls.push_back("wheel " + at(p) + " " + std::to_string(int(delta))); }
    void secondaryScroll(YIntPoint p, double delta)
    {
        calls.push_back("secondary " + at(p) + " " + std::to_string(int(delta)));
    }
    void steps(const char* list, YIntPoint p, int32_t n) { calls.push_back(std::string(list) + " " + at(p) + " " + std::to_string(n)); }
    void stepsXPositive(YIntPoint p, int32_t n) { steps("x+", p, n); }
    void stepsXNegative(YIntPoint p, int32_t n) { steps("x-", p, n); }
    void stepsYPositive(YIntPoint p, int32_t n) { steps("y+", p, n); }
    void stepsYNegative(YIntPoint p, int32_t n) { steps("y-", p, n); }
    void singleTap(YIntPoint p) { calls.push_back("tap " + at(p)); }
    void twoFingerTap(YIntPoint p) { calls.push_back("two-finger tap " + at(p)); }
    void doubleTap(YIntPoint p) { calls.push_back("double tap " + at(p)); }
    void dragState(bool dragging) { calls.push_back(dragging ? "drag began" : "drag ended"); }
    void scaleChanged(double scale) { calls.push_back("scale " + std::to_string(scale).substr(0, 4)); }
};

// The colour of a desktop pixel in the tests' picture.
inline uint32_t scenePictureRGBA(int64_t x, int64_t y)
{
    uint32_t r = uint32_t(x * 5 + y) & 0xFF, g = uint32_t(y * 7) & 0xFF, b = uint32_t((x ^ y) * 3) & 0xFF;
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

class RendererSceneFixture : public ::testing::Test {
protected:
    // A context of the view's size in pixels; the view is width × height points at the scale. The
    // renderer is a new one, or the one given (a session's).
    void start(int32_t width, int32_t height, float contentsScale = 1, HVGLRenderer* existing = nullptr)
    {
        prepareMesaEnvironment();
        std::string error;
        pixelsWide = int32_t(float(width) * contentsScale);
        pixelsHigh = int32_t(float(height) * contentsScale);
        // Without depth, as the viewer's window is made.
        platform = YGLEGLContext::create(pixelsWide, pixelsHigh, &error, false);
        ASSERT_TRUE(platform) << "no OpenGL context: " << error << "\n" << eglInfoReport();
        platform->lock();
        YGLContextParams params;
        params.initDefaults();
        context = YGLOSXOpenGLContext::create(params, platform.get());
        renderer = existing ? YSmartPtr<HVGLRenderer>(existing) : YMake<HVGLRenderer>();
        ASSERT_TRUE(renderer->attach(context.get()));
        renderer->setObserveMode(false);
        renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
        renderer->setFrame(contentsScale, 1, 1, {0, 0, double(width), double(height)});
        recorder = YMake<RendererRecorder>();
        recorder->bind(renderer.get());
    }
    void TearDown() override
    {
        if (renderer) renderer->cleanup();
        pumpPending();
        if (layer) layer->setHolder(nullptr);
        renderer = nullptr;
        context = nullptr;
        if (platform) platform->unlock();
        platform = nullptr;
    }
    // A framebuffer layer over the picture (stored in the format given), the desktop rectangle
    // set to it.
    void showDesktop(int64_t width, int64_t height, YBitmapPixelFormat format = kYBitmapFormatRGBA32)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(format);
        ASSERT_EQ(framebuffer->setPhysicalSize(width, height), 0);
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x) framebuffer->fillRectRGBA(scenePictureRGBA(x, y), {x, y, 1, 1});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, width, height});
        layer->setFrameRect({0, 0, width, height});
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, width, height});
    }
    // The posted commit, then a frame whatever changed.
    bool frame()
    {
        pumpPending();
        renderer->renderManager()->setNeedsRedraw();
        return renderer->render();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) frame();
    }
    // The drawn picture, rows from the bottom.
    std::vector<uint8_t> readBack()
    {
        std::vector<uint8_t> pixels(size_t(pixelsWide) * size_t(pixelsHigh) * 4);
        renderer->renderManager()->stateManager()->readPixels(0, 0, pixelsWide, pixelsHigh, pixels.data(), 0);
        return pixels;
    }
    // The read-back pixel of view pixel (x, y) counted from the top.
    uint32_t viewPixel(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(pixelsHigh - 1 - y) * size_t(pixelsWide) + size_t(x)) * 4];
        return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    void dispatch(YSmartPtr<YGLEvent> event) { renderer->processEvent(event.get()); }

    YSmartPtr<YGLEGLContext> platform;
    YSmartPtr<YGLContext> context;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<RendererRecorder> recorder;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    int32_t pixelsWide = 0;
    int32_t pixelsHigh = 0;
};

} // namespace halvane::test
