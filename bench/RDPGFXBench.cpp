// The graphics pipeline's hot paths against the plain code they stand for:
//   showing a fully invalid 1920 x 1080 surface in the GDI's screen (UpdateSurfaceArea)
//                                                   target: >= 0.8x memcpy of the same rows
//   SolidFill of 1920 x 1080 on a surface           target: >= 0.5x memset of the same bytes

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/core/MRDPOps.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/RdpGdi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times two drawing operations on a full HD surface, each beside a plain memory call that writes a
// buffer of the same desktop. Every case builds its own RDPGFXBenchDesktop before the timed loop,
// so setup is not measured and no state passes between cases. The desktop joins an instance, a
// bitmap cache, a GDI and a client context, and the loops call that context directly with
// ready-made requests. ClobberMemory after each pass keeps the compiler from dropping writes that
// nothing reads.
constexpr uint32_t kRDPGFXBenchWidth = 1920;
constexpr uint32_t kRDPGFXBenchHeight = 1080;

class RDPGFXBenchOps : public YObject, public MRDPOps {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    int32_t prepareSession(YObject*, double) override { return 0; }
    int32_t sessionReady() override { return 0; }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>*, YSmartPtr<YString>*) override { return false; }
    bool acceptServerCertificate(YObject*, YObject*, int32_t) override { return false; }
    int32_t deliverChannelData(uint16_t, const uint8_t*, uint64_t, uint32_t, uint64_t) override { return 0; }
};
const YClassName RDPGFXBenchOps::kClassName = "RDPGFXBenchOps";

// A 1920 x 1080 desktop GDI and a pipeline with one surface of that size mapped at its origin.
struct RDPGFXBenchDesktop {
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    YSmartPtr<RDPGFXBenchOps> ops = YMake<RDPGFXBenchOps>();
    // Raw pointer owned by this struct: the destructor hands it to rdpCacheSet::destroy.
    rdpCacheSet* caches = nullptr;
    YSmartPtr<rdpGdi> gdi;
    YSmartPtr<RDPGFXPlugin> plugin = YMake<RDPGFXPlugin>();
    YSmartPtr<RDPGFXClientContext> context;
    RDPGFXSurface* surface = nullptr;

    RDPGFXBenchDesktop()
    {
        instance->ops = ops.get();
        rdp_context_new(instance.get());
        rdpInstanceContext* c = instance->context;
        // Size and depth are set first because the cache set and the GDI are both created from
        // this context afterwards.
        c->settings->desktopWidth = kRDPGFXBenchWidth;
        c->settings->desktopHeight = kRDPGFXBenchHeight;
        c->settings->colorDepth = 32;
        caches = rdpCacheSet::create(c);
        c->cache = caches;
        gdi = rdpGdi::create(c, 0x21);
        RDPGFXClientContext::Output output;
        output.gdi = gdi;
        context = YMake<RDPGFXClientContext>(plugin.get(), output);
        plugin->setClientContext(context.get());
        context->ResetGraphics({kRDPGFXBenchWidth, kRDPGFXBenchHeight, 0, {}});
        // The leading 1 is the surface's id, which the lookup below, the mapping and the fill
        // request all have to use.
        context->CreateSurface({1, uint16_t(kRDPGFXBenchWidth), uint16_t(kRDPGFXBenchHeight), 0x20});
        surface = context->surface(1);
        // The shifted term varies the pattern from one 4096-byte block to the next: byte 0 is 0,
        // while byte 4096 is 28672 + 1, stored as 1. With i * 7 alone the bytes would repeat every
        // 256.
        for (size_t i = 0; i < surface->pixels.size(); ++i) surface->pixels[i] = uint8_t(i * 7 + (i >> 12));
    }
    ~RDPGFXBenchDesktop()
    {
        // Teardown runs from the users to what they use: the plugin lets go of the client context,
        // the context goes before the GDI it was given for output, and the instance context that
        // everything was built on is freed last.
        plugin->setClientContext(nullptr);
        context = nullptr;
        plugin = nullptr;
        instance->context->gdi = nullptr;
        gdi = nullptr;
        rdpCacheSet::destroy(caches);
        // Cleared so that rdp_context_free does not find a pointer to the destroyed cache set.
        instance->context->cache = nullptr;
        rdp_context_free(instance.get());
    }
};

void BM_GfxUpdateSurfaceArea(benchmark::State& state)
{
    RDPGFXBenchDesktop desktop;
    // The constructor creates the surface without mapping it, so it is mapped here, once and
    // untimed.
    desktop.context->MapSurfaceToOutput({1, 0, 0, 0});
    for (auto _ : state) {
        // Marked invalid again on every pass, so each update has the whole surface to show; the
        // marking is part of the measured time.
        desktop.surface->invalidate(0, 0, kRDPGFXBenchWidth, kRDPGFXBenchHeight);
        desktop.context->updateSurfaceArea(desktop.surface);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPGFXBenchWidth * kRDPGFXBenchHeight * 4);
}

void BM_GfxUpdateSurfaceArea_Memcpy(benchmark::State& state)
{
    RDPGFXBenchDesktop desktop;
    const size_t row = size_t(kRDPGFXBenchWidth) * 4;
    for (auto _ : state) {
        // Copied by rows because the surface steps by its own scanline, while the screen is
        // addressed in packed rows of 1920 * 4 = 7680 bytes.
        for (uint32_t y = 0; y < kRDPGFXBenchHeight; ++y)
            std::memcpy(desktop.gdi->primaryPixels + y * row, desktop.surface->pixels.data() + y * desktop.surface->scanline,
                        row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPGFXBenchWidth * kRDPGFXBenchHeight * 4);
}

void BM_GfxSolidFill(benchmark::State& state)
{
    RDPGFXBenchDesktop desktop;
    // One rectangle covers the surface, and building the request outside the loop keeps its list's
    // allocation out of the timing.
    const RDPGFXSolidFill fill{1, 0x11, 0x22, 0x33, 0xFF, {{0, 0, uint16_t(kRDPGFXBenchWidth), uint16_t(kRDPGFXBenchHeight)}}};
    for (auto _ : state) {
        desktop.context->SolidFill(fill);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPGFXBenchWidth * kRDPGFXBenchHeight * 4);
}

void BM_GfxSolidFill_Memset(benchmark::State& state)
{
    RDPGFXBenchDesktop desktop;
    for (auto _ : state) {
        std::memset(desktop.surface->pixels.data(), 0x5A, desktop.surface->pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kRDPGFXBenchWidth * kRDPGFXBenchHeight * 4);
}

} // namespace

BENCHMARK(BM_GfxUpdateSurfaceArea);
BENCHMARK(BM_GfxUpdateSurfaceArea_Memcpy);
BENCHMARK(BM_GfxSolidFill);
BENCHMARK(BM_GfxSolidFill_Memset);
