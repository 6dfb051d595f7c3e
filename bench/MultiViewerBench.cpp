// The multi-viewer scene on Mesa's llvmpipe (EGL without a display, on this thread): the frames
// of the 1920 x 1080 grid with sixteen visible thumbnails, each showing a 480 x 270 desktop whose
// whole framebuffer changed (the frame that hands the changes to the wall's scaling thread, the
// scaling, and the frame that uploads every tile's picture and draws the grid, finished), against one frame of the viewer renderer showing a
// 1920 x 1080 desktop, the same two million desktop pixels, all changed (target: at most 1.5
// times its time). Each scene lives only while its benchmark runs, so the two never share the
// program's one context at once.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerItem.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "bench/main/BenchGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

namespace {

constexpr int64_t kMultiViewerBenchWidth = 1920;
constexpr int64_t kMultiViewerBenchHeight = 1080;
constexpr int32_t kMultiViewerBenchTiles = 16;
constexpr int64_t kThumbnailWidth = 480;
constexpr int64_t kThumbnailHeight = 270;
constexpr size_t kMultiViewerBenchBytes = size_t(kMultiViewerBenchWidth * kMultiViewerBenchHeight * 4);

YGLOSXOpenGLContext* multiViewerBenchContext()
{
    return halvane::bench::benchGLContext(int32_t(kMultiViewerBenchWidth), int32_t(kMultiViewerBenchHeight))
        .context.get();
}

YSmartPtr<RFBFramebuffer> multiViewerBenchFramebuffer(int64_t width, int64_t height, uint32_t rgba)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
    framebuffer->setPhysicalSize(width, height);
    framebuffer->fillRectRGBA(rgba, {0, 0, width, height});
    framebuffer->setComplete(true);
    return framebuffer;
}

YSmartPtr<HVGLFrameBufferLayer> multiViewerBenchLayer(RFBFramebuffer* framebuffer)
{
    YIntSize size = framebuffer->size();
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer);
    layer->setContentRect({0, 0, size.width, size.height});
    layer->setFrameRect({0, 0, size.width, size.height});
    return layer;
}

// The grid of sixteen thumbnails, all on the first page, each a session's desktop.
struct MultiViewerBenchGrid {
    MultiViewerBenchGrid()
    {
        YGLOSXOpenGLContext* context = multiViewerBenchContext();
        if (!context) return;
        renderer = YMake<HVGLMultiViewerRenderer>(context);
        renderer->setItemsCount(kMultiViewerBenchTiles);
        renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
        renderer->setFrame(1, 1, 1, {0, 0, double(kMultiViewerBenchWidth), double(kMultiViewerBenchHeight)});
        for (int32_t i = 0; i < kMultiViewerBenchTiles; ++i) {
            framebuffers.push_back(
                multiViewerBenchFramebuffer(kThumbnailWidth, kThumbnailHeight, 0xFF000000u | uint32_t(i * 0x0F0B07)));
            layers.push_back(multiViewerBenchLayer(framebuffers.back().get()));
            YSmartPtr<MHVPRenderer> tile = renderer->rendererForItem(i);
            tile->addLayer(layers.back().get());
            tile->setDesktopRect({0, 0, kThumbnailWidth, kThumbnailHeight});
        }
        for (int i = 0; i < 4; ++i) frame();
    }
    ~MultiViewerBenchGrid()
    {
        if (renderer) renderer->cleanup();
        for (auto& layer : layers) layer->setHolder(nullptr);
    }
    // What the main loop's frame step and the view's frame do, without a main loop.
    void frame()
    {
        renderer->renderManager()->processPendingTransactions();
        renderer->renderFrame();
        glFinish();
    }
    void changeEverything()
    {
        for (auto& framebuffer : framebuffers) framebuffer->addDirtyRect({0, 0, kThumbnailWidth, kThumbnailHeight});
    }
    // Every item on the first page and showing its picture: the benchmark draws sixteen tiles.
    bool allVisible() const
    {
        for (int32_t i = 0; i < kMultiViewerBenchTiles; ++i) {
            HVGLMultiViewerItem* item = renderer->itemAt(i);
            if (!item || item->appliedFrame().x + item->appliedFrame().width > double(kMultiViewerBenchWidth) ||
                !item->layerHolder())
                return false;
        }
        return true;
    }
    // Every framebuffer's changed rectangle was taken (by the scaling thread, into the tile's
    // picture, or by the upload of a tile that shows its framebuffer), and every picture's by the
    // upload: every tile uploaded.
    bool allTaken() const
    {
        for (const auto& framebuffer : framebuffers)
            if (framebuffer->dirtyRect().width != 0) return false;
        for (const auto& layer : layers)
            if (YSmartPtr<RFBFramebuffer> picture = layer->picture(); picture && picture->dirtyRect().width != 0)
                return false;
        return true;
    }

    YSmartPtr<HVGLMultiViewerRenderer> renderer;
    std::vector<YSmartPtr<RFBFramebuffer>> framebuffers;
    std::vector<YSmartPtr<HVGLFrameBufferLayer>> layers;
};

void BM_MultiViewerSixteenChangedTiles(benchmark::State& state)
{
    MultiViewerBenchGrid grid;
    if (!grid.renderer) {
        state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
        return;
    }
    if (!grid.allVisible()) {
        state.SkipWithError("the sixteen items are not all on the first page");
        return;
    }
    for (auto _ : state) {
        grid.changeEverything();
        // As on the wall: a frame finds the changes and hands them to the scaling thread, and the
        // frame after the pictures are scaled uploads and draws them.
        grid.frame();
        if (!grid.renderer->scaler()->waitUntilIdle(10)) {
            state.SkipWithError("the scaling thread did not scale the sixteen pictures within 10 s");
            return;
        }
        grid.frame();
        if (!grid.allTaken()) {
            state.SkipWithError("a thumbnail did not take its changed rectangle: not every tile was uploaded");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMultiViewerBenchBytes));
}
BENCHMARK(BM_MultiViewerSixteenChangedTiles)->Unit(benchmark::kMillisecond);

// The reference: the viewer renderer with one 1920 x 1080 desktop, all of it changed.
void BM_ViewerRendererSamePixelsChanged(benchmark::State& state)
{
    YGLOSXOpenGLContext* context = multiViewerBenchContext();
    YSmartPtr<HVGLRenderer> renderer = context ? YMake<HVGLRenderer>() : nullptr;
    if (!renderer || !renderer->attach(context)) {
        state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
        return;
    }
    renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
    renderer->setFrame(1, 1, 1, {0, 0, double(kMultiViewerBenchWidth), double(kMultiViewerBenchHeight)});
    YSmartPtr<RFBFramebuffer> framebuffer =
        multiViewerBenchFramebuffer(kMultiViewerBenchWidth, kMultiViewerBenchHeight, 0xFF336699u);
    YSmartPtr<HVGLFrameBufferLayer> layer = multiViewerBenchLayer(framebuffer.get());
    renderer->addLayer(layer.get());
    renderer->setDesktopRect({0, 0, kMultiViewerBenchWidth, kMultiViewerBenchHeight});
    auto frame = [&] {
        renderer->renderManager()->processPendingTransactions();
        renderer->render();
        glFinish();
    };
    for (int i = 0; i < 4; ++i) frame();
    for (auto _ : state) {
        framebuffer->addDirtyRect({0, 0, kMultiViewerBenchWidth, kMultiViewerBenchHeight});
        frame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMultiViewerBenchBytes));
    renderer->cleanup();
    layer->setHolder(nullptr);
}
BENCHMARK(BM_ViewerRendererSamePixelsChanged)->Unit(benchmark::kMillisecond);

} // namespace
