// The viewer renderer on Mesa's llvmpipe (EGL without a display, on this thread), each against a
// reference in the same program:
// - a whole 1920 x 1080 frame with every tile dirty through the renderer (the layer takes the
//   changed rectangle, uploads its tiles, the scene is drawn, finished), against one
//   glTexSubImage2D of the same bytes into one texture, also finished (target: at least 0.3 of
//   its rate);
// - the framebuffer-to-texture part of that frame (take and tile uploads, no drawing), against a
//   memcpy of the same bytes (target: at least 0.5 of its rate).

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "bench/main/BenchGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

namespace {

constexpr int64_t kRendererBenchWidth = 1920;
constexpr int64_t kRendererBenchHeight = 1080;
constexpr size_t kRendererBenchBytes = size_t(kRendererBenchWidth * kRendererBenchHeight * 4);

// One renderer for the program over a 1080p framebuffer, attached to a context of that size.
struct RendererBenchScene {
    RendererBenchScene()
    {
        YGLOSXOpenGLContext* context =
            halvane::bench::benchGLContext(int32_t(kRendererBenchWidth), int32_t(kRendererBenchHeight)).context.get();
        if (!context) return;
        renderer = YMake<HVGLRenderer>();
        if (!renderer->attach(context)) {
            renderer = nullptr;
            return;
        }
        renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
        renderer->setFrame(1, 1, 1, {0, 0, double(kRendererBenchWidth), double(kRendererBenchHeight)});
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        framebuffer->setPhysicalSize(kRendererBenchWidth, kRendererBenchHeight);
        framebuffer->fillRectRGBA(0xFF336699u, {0, 0, kRendererBenchWidth, kRendererBenchHeight});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        layer->setFrameRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        for (int i = 0; i < 3; ++i) frame();
    }
    // What the main loop's frame step and the view's frame do, without a main loop.
    void frame()
    {
        renderer->renderManager()->processPendingTransactions();
        renderer->render();
        glFinish();
    }
    void dirtyEverything() { framebuffer->addDirtyRect({0, 0, kRendererBenchWidth, kRendererBenchHeight}); }

    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
};

RendererBenchScene& rendererBenchScene()
{
    static RendererBenchScene scene;
    return scene;
}

bool rendererBenchReady(benchmark::State& state)
{
    if (rendererBenchScene().renderer) return true;
    state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
    return false;
}

void BM_RendererFullFrame(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.dirtyEverything();
        scene.frame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_RendererFullFrame)->Unit(benchmark::kMillisecond);

void BM_TexSubImageFullFrame(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    std::vector<uint8_t> bytes(kRendererBenchBytes, 0x66);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(kRendererBenchWidth), GLsizei(kRendererBenchHeight), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(kRendererBenchWidth), GLsizei(kRendererBenchHeight), GL_BGRA,
                        GL_UNSIGNED_BYTE, bytes.data());
        glFinish();
    }
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_TexSubImageFullFrame)->Unit(benchmark::kMillisecond);

void BM_RendererTileUploads(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.dirtyEverything();
        uint32_t flags = 0;
        scene.renderer->layerHolder()->updateLayers(&flags);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_RendererTileUploads)->Unit(benchmark::kMillisecond);

void BM_FullFrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(kRendererBenchBytes, 0x66), to(kRendererBenchBytes);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_FullFrameMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
