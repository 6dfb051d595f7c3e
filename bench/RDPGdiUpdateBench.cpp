// Bitmap updates painted into the software GDI's screen against copying their bytes:
//   a full-screen uncompressed 32-bit bitmap update of 1920 x 1080 in 64 x 64 rectangles, through
//   the bitmap cache's painting (row flip, conversion and blit)   target: >= 0.25x memcpy of its bytes
//   the same update at 16 and at 8 bits a pixel (through the palette), into the 16-bit screen
//   those sessions have, against the 32-bit update (the same pixels)   target: >= 0.8x the 32-bit

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"
#include "RDP/update/RdpUpdate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRdpGdiUpdateWidth = 1920;
constexpr uint32_t kRdpGdiUpdateHeight = 1080;
constexpr uint32_t kRdpGdiUpdateTile = 64;

class NullOps : public YObject, public MRDPOps {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    int32_t prepareSession(YObject*, double) override { return 0; }
    int32_t sessionReady() override { return 0; }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>*, YSmartPtr<YString>*) override { return false; }
    bool acceptServerCertificate(YObject*, YObject*, int32_t) override { return false; }
    int32_t deliverChannelData(uint16_t, const uint8_t*, uint64_t, uint32_t, uint64_t) override { return 0; }
};
const YClassName NullOps::kClassName = "RDPGdiUpdateBenchOps";

// The wire bytes of the whole screen and an update of rectangles pointing into them.
struct ScreenUpdate {
    std::vector<uint8_t> wire;
    rdpBitmapUpdate update;
    explicit ScreenUpdate(uint32_t bpp = 32)
    {
        for (uint32_t top = 0; top < kRdpGdiUpdateHeight; top += kRdpGdiUpdateTile)
            for (uint32_t left = 0; left < kRdpGdiUpdateWidth; left += kRdpGdiUpdateTile) {
                rdpBitmapData r{};
                r.destLeft = left;
                r.destTop = top;
                r.width = std::min(kRdpGdiUpdateTile, kRdpGdiUpdateWidth - left);
                r.height = std::min(kRdpGdiUpdateTile, kRdpGdiUpdateHeight - top);
                r.destRight = left + r.width - 1;
                r.destBottom = top + r.height - 1;
                r.bitsPerPixel = bpp;
                r.bitmapLength = r.width * r.height * ((bpp + 7) / 8);
                update.rectangles.push_back(r);
            }
        size_t total = 0;
        for (const rdpBitmapData& r : update.rectangles) total += r.bitmapLength;
        wire.resize(total);
        for (size_t i = 0; i < total; ++i) wire[i] = uint8_t(i * 13 + (i >> 10));
        size_t at = 0;
        for (rdpBitmapData& r : update.rectangles) {
            r.bitmapDataStream = wire.data() + at;
            at += r.bitmapLength;
        }
        update.numberRectangles = uint32_t(update.rectangles.size());
    }
};

// The update at the depth, into the screen a session at that depth has (16 bits a pixel up to
// 16, else 32); counted in bytes and in pixels.
void runUpdate(benchmark::State& state, uint32_t bpp)
{
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    YSmartPtr<NullOps> ops = YMake<NullOps>();
    instance->ops = ops.get();
    rdp_context_new(instance.get());
    rdpInstanceContext* context = instance->context;
    context->settings->desktopWidth = kRdpGdiUpdateWidth;
    context->settings->desktopHeight = kRdpGdiUpdateHeight;
    context->settings->colorDepth = bpp;
    rdpCacheSet* caches = rdpCacheSet::create(context);
    context->cache = caches;
    {
        YSmartPtr<rdpGdi> gdi = rdpGdi::create(context, bpp <= 16 ? 0x09 : 0x23);
        ScreenUpdate screen(bpp);
        if (bpp == 8) {
            rdpPalette palette;
            palette.numberColors = 256;
            for (uint32_t i = 0; i < 256; ++i) palette.entries[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i)};
            gdi->applyPalette(palette);
        }
        auto* update = static_cast<rdpUpdate*>(context->update);
        GDI_INVALID_AREA* invalid = gdi->primarySurface->bitmapContext->invalid_area;
        for (auto _ : state) {
            // As the session's begin-paint handler does.
            invalid->used = 0;
            invalid->bounds->empty = 1;
            update->onBitmapUpdate.fire(screen.update);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen.wire.size()));
        state.SetItemsProcessed(int64_t(state.iterations()) * kRdpGdiUpdateWidth * kRdpGdiUpdateHeight);
        update->onBitmapUpdate.clear();
        update->onPalette.clear();
        update->onSurfaceBits.clear();
        context->gdi = nullptr;
    }
    rdpCacheSet::destroy(caches);
    context->cache = nullptr;
    rdp_context_free(instance.get());
}

void BM_GdiBitmapUpdate(benchmark::State& state)
{
    runUpdate(state, 32);
}

void BM_GdiBitmapUpdate_Memcpy(benchmark::State& state)
{
    ScreenUpdate screen;
    std::vector<uint8_t> target(screen.wire.size());
    for (auto _ : state) {
        std::memcpy(target.data(), screen.wire.data(), screen.wire.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(screen.wire.size()));
}

// The argument's depth, and its reference: the 32-bit update of the same screen.
void BM_GdiBitmapUpdateAtDepth(benchmark::State& state)
{
    runUpdate(state, uint32_t(state.range(0)));
}

void BM_GdiBitmapUpdateAtDepth_At32(benchmark::State& state)
{
    runUpdate(state, 32);
}

} // namespace

BENCHMARK(BM_GdiBitmapUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiBitmapUpdate_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiBitmapUpdateAtDepth)->Arg(16)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiBitmapUpdateAtDepth_At32)->Arg(16)->Arg(8)->Unit(benchmark::kMillisecond);
