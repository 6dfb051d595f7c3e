// The remote screen's uploads on Mesa's llvmpipe (EGL without a display, on this thread), each
// against a reference in the same program:
// - a 64 x 64 change of a 1920 x 1080 framebuffer through its layer, against a change of the
//   whole framebuffer through the same layer (target: at most 1/20 of its time);
// - the upload of a 1080p NV12 frame's two planes through the video sprite, against a memcpy
//   of the same bytes (target: at least half memcpy's rate).

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoSprite.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "bench/main/BenchGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kWidth = 1920;
constexpr int64_t kHeight = 1080;

// One context and render manager for the program, current on the benchmark thread.
struct SceneBench {
    SceneBench()
    {
        YGLOSXOpenGLContext* context = halvane::bench::benchGLContext().context.get();
        if (!context) return;
        manager = YGLRenderManager::create();
        manager->bindContext(context);
        // Changes apply at once: no main loop runs here.
        manager->setTransactionsEnabled(false);
    }
    YSmartPtr<YGLRenderManager> manager;
};

SceneBench& scene()
{
    static SceneBench bench;
    return bench;
}

bool ready(benchmark::State& state)
{
    if (scene().manager && scene().manager->stateManager()) return true;
    state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
    return false;
}

// A 1080p framebuffer layer with its tiles built.
struct LayerBench {
    LayerBench()
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        framebuffer->setPhysicalSize(kWidth, kHeight);
        framebuffer->fillRectRGBA(0xFF336699u, {0, 0, kWidth, kHeight});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, kWidth, kHeight});
        layer->setFrameRect({0, 0, kWidth, kHeight});
        layer->createSprite(scene().manager.get());
        frame();
    }
    void frame()
    {
        uint32_t flags = 0;
        if (layer->needsUpdate()) layer->updateForFrame(&flags);
        glFinish();
    }
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
};

void runChanges(benchmark::State& state, int64_t side)
{
    if (!ready(state)) return;
    LayerBench bench;
    int64_t i = 0;
    for (auto _ : state) {
        // Inside one tile, somewhere else each time.
        int64_t x = side == kWidth ? 0 : (i * 256) % (kWidth - 256), y = side == kWidth ? 0 : (i * 256) % (kHeight - 256);
        bench.framebuffer->addDirtyRect({x, y, side, side == kWidth ? kHeight : side});
        bench.frame();
        ++i;
    }
}

void BM_FramebufferLayer64x64Change(benchmark::State& state) { runChanges(state, 64); }
BENCHMARK(BM_FramebufferLayer64x64Change)->Unit(benchmark::kMicrosecond);

void BM_FramebufferLayerFullUpdate(benchmark::State& state) { runChanges(state, kWidth); }
BENCHMARK(BM_FramebufferLayerFullUpdate)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t>& nv12Frame()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> frame(size_t(kWidth * kHeight * 3 / 2));
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + (i >> 11));
        return frame;
    }();
    return bytes;
}

void BM_NV12FrameUpload(benchmark::State& state)
{
    if (!ready(state)) return;
    YSmartPtr<YGLYUVVideoSprite> sprite = YCast<YGLYUVVideoSprite>(YGLYUVVideoSprite::create());
    sprite->setDefaultsFromRenderManager(scene().manager.get());
    YGLVideoSpriteVideoInfo info{YGLVideoSpriteVideoInfo::kBiPlanar420, kWidth, kHeight, kWidth, 0, kWidth / 2,
                                 kWidth * kHeight};
    std::vector<uint8_t>& frame = nv12Frame();
    for (auto _ : state) {
        sprite->setSampleBytesNonatomic(info, frame.data(), frame.size());
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_NV12FrameUpload)->Unit(benchmark::kMicrosecond);

void BM_NV12FrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t>& frame = nv12Frame();
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        memcpy(copy.data(), frame.data(), frame.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_NV12FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
