// The OpenGL back end on Mesa's llvmpipe (EGL without a display, rendering on this thread), each
// against a reference in the same program:
// - 10,000 state sets that the cache finds already in force (blend mode, depth test, viewport,
//   cull face, line width), against 10,000 real glEnable/glDisable pairs;
// - setBytes of a 256 x 256 BGRA tile, and of the same tile flipped, against a memcpy of its bytes.

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "bench/main/BenchGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSets = 10000;
constexpr int kTile = 256;

// One context for the program, made current on the benchmark thread.
struct GLBench {
    GLBench()
    {
        YGLOSXOpenGLContext* context = halvane::bench::benchGLContext().context.get();
        if (context) states = YGLStateManager::create(context);
    }
    YSmartPtr<YGLStateManager> states;
};

GLBench& gl()
{
    static GLBench bench;
    return bench;
}

bool ready(benchmark::State& state)
{
    if (gl().states) return true;
    state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
    return false;
}

void BM_RedundantStateSets(benchmark::State& state)
{
    if (!ready(state)) return;
    YGLStateManager* states = gl().states.get();
    states->setBlend(1);
    states->setDepthTest(true);
    states->setViewPort(0, 0, 64, 64, false);
    states->setCullFace(false);
    states->setLineWidth(1);
    for (auto _ : state) {
        for (int i = 0; i < kSets; i += 5) {
            states->setBlend(1);
            states->setDepthTest(true);
            states->setViewPort(0, 0, 64, 64, false);
            states->setCullFace(false);
            states->setLineWidth(1);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedundantStateSets);

void BM_RealEnableDisablePairs(benchmark::State& state)
{
    if (!ready(state)) return;
    for (auto _ : state) {
        for (int i = 0; i < kSets; ++i) {
            glEnable(GL_CULL_FACE);
            glDisable(GL_CULL_FACE);
        }
        glFinish();
    }
}
BENCHMARK(BM_RealEnableDisablePairs);

std::vector<uint8_t>& tile()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(size_t(kTile) * kTile * 4);
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + (i >> 10));
        return b;
    }();
    return bytes;
}

void uploadTile(benchmark::State& state, bool flipped)
{
    if (!ready(state)) return;
    YSmartPtr<YGLTexture> texture = gl().states->newTexture(0);
    for (auto _ : state) {
        texture->setBytes(tile().data(), YIntSize{kTile, kTile}, 2, kTile * 4, flipped);
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile().size()));
}

void BM_SetBytesTile(benchmark::State& state) { uploadTile(state, false); }
BENCHMARK(BM_SetBytesTile);

void BM_MemcpyTile(benchmark::State& state)
{
    std::vector<uint8_t> destination(tile().size());
    for (auto _ : state) {
        std::memcpy(destination.data(), tile().data(), tile().size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tile().size()));
}
BENCHMARK(BM_MemcpyTile);

void BM_SetBytesTileFlipped(benchmark::State& state) { uploadTile(state, true); }
BENCHMARK(BM_SetBytesTileFlipped);

void BM_MemcpyTileForFlipped(benchmark::State& state) { BM_MemcpyTile(state); }
BENCHMARK(BM_MemcpyTileForFlipped);

} // namespace
