// Drawing orders decoded and drawn through the GDI's handlers against the same drawing done by
// direct calls of the primitives:
//   100,000 orders, OpaqueRect and MemBlt in turn, each 32 x 32 at a new place on a 1024 x 768
//   screen at 32 bits, against gdi_FillRect and gdi_BitBlt of the same rectangles   target: >= 0.6x

#include "RDP/cache/RdpBitmapCache.h"
#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/GdiBitBlt.h"
#include "RDP/gdi/GdiObjects.h"
#include "RDP/gdi/GdiRegion.h"
#include "RDP/gdi/GdiShapes.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"
#include "RDP/update/RdpUpdate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kRDPOrdersBenchWidth = 1024;
constexpr int32_t kRDPOrdersBenchHeight = 768;
constexpr int32_t kRDPOrdersBenchSide = 32;
// An even number, so there are 50,000 orders of each kind.
constexpr uint32_t kRDPOrdersBenchCount = 100000;

// Fixed answers for a session that never connects: each callback returns 0 or false and leaves its
// arguments untouched.
class RDPOrdersBenchOps : public YObject, public MRDPOps {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    int32_t prepareSession(YObject*, double) override { return 0; }
    int32_t sessionReady() override { return 0; }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>*, YSmartPtr<YString>*) override { return false; }
    bool acceptServerCertificate(YObject*, YObject*, int32_t) override { return false; }
    int32_t deliverChannelData(uint16_t, const uint8_t*, uint64_t, uint32_t, uint64_t) override { return 0; }
};
const YClassName RDPOrdersBenchOps::kClassName = "RDPOrdersBenchOps";

// Place and colour of one operation. The colour is used by the fills only; the copies take their
// pixels from the cached bitmap.
struct RDPOrdersBenchRect {
    int32_t x, y;
    uint32_t color;
};

// Both benchmarks call this and get the same list, because the generator starts from the same
// seed. Its steps rely on unsigned arithmetic wrapping at 32 bits.
std::vector<RDPOrdersBenchRect> rdpOrdersBenchRects()
{
    std::vector<RDPOrdersBenchRect> rects(kRDPOrdersBenchCount);
    uint32_t seed = 1;
    for (RDPOrdersBenchRect& r : rects) {
        seed = seed * 1103515245u + 12345u;
        // The shift drops the generator's weak low bits and leaves 24, so the signed value can't
        // be negative. The first seed, 1103527590, gives 4310654 % 992 = 414. With x at most 991
        // and y at most 735, each square lies wholly on the screen and nothing is clipped.
        r.x = int32_t(seed >> 8) % (kRDPOrdersBenchWidth - kRDPOrdersBenchSide);
        seed = seed * 1103515245u + 12345u;
        r.y = int32_t(seed >> 8) % (kRDPOrdersBenchHeight - kRDPOrdersBenchSide);
        r.color = seed & 0xFFFFFF;
    }
    return rects;
}

// Writes the low 16 bits, low byte first; 414 becomes 9E 01. Coordinates here stay below 1024, so
// nothing is lost.
void rdpOrdersBenchPut16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(uint32_t(v) >> 8));
}

// The orders as a server sends them: the first of each kind with a type change, then only the
// fields that change (OpaqueRect: place and colour; MemBlt: place).
std::vector<uint8_t> rdpOrdersBenchStream(const std::vector<RDPOrdersBenchRect>& rects)
{
    std::vector<uint8_t> out;
    // Even entries become fills and odd ones copies, the same split the direct calls make. Each
    // order is written with its type and all its fields, whatever the one before held: 14 bytes
    // for an OpaqueRect and 21 for a MemBlt, 1,750,000 bytes in total.
    for (size_t i = 0; i < rects.size(); ++i) {
        const RDPOrdersBenchRect& r = rects[i];
        if (i % 2 == 0) {
            // OpaqueRect (10): left, top, width, height, red, green, blue.
            out.insert(out.end(), {0x09, 0x0A, 0x7F});
            for (int32_t v : {r.x, r.y, kRDPOrdersBenchSide, kRDPOrdersBenchSide}) rdpOrdersBenchPut16(out, v);
            // Red is the low byte of the colour: 0x123456 is written as 56 34 12.
            out.insert(out.end(), {uint8_t(r.color), uint8_t(r.color >> 8), uint8_t(r.color >> 16)});
        } else {
            // MemBlt (13): cache id, left, top, width, height, rop, source x and y, cache index.
            out.insert(out.end(), {0x09, 0x0D, 0xFF, 0x01});
            // Cache id 0 here and index 1 at the end of the order name the bitmap that the session
            // stores when it is built.
            rdpOrdersBenchPut16(out, 0);
            for (int32_t v : {r.x, r.y, kRDPOrdersBenchSide, kRDPOrdersBenchSide}) rdpOrdersBenchPut16(out, v);
            out.push_back(0xCC);
            rdpOrdersBenchPut16(out, 0);
            rdpOrdersBenchPut16(out, 0);
            rdpOrdersBenchPut16(out, 1);
        }
    }
    return out;
}

// A connection's context with its caches and a GDI whose cache 0 index 1 holds a 32 x 32 bitmap.
struct RDPOrdersBenchSession {
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    // Held here so that the object lives as long as the instance that uses it.
    YSmartPtr<RDPOrdersBenchOps> ops = YMake<RDPOrdersBenchOps>();
    rdpInstanceContext* context = nullptr;
    rdpCacheSet* caches = nullptr;
    YSmartPtr<rdpGdi> gdi;
    rdpUpdate* update = nullptr;
    // Exactly one 32 x 32 bitmap at 4 bytes a pixel, 4096 bytes.
    std::vector<uint8_t> bitmapBytes = std::vector<uint8_t>(kRDPOrdersBenchSide * kRDPOrdersBenchSide * 4, 0x5A);

    RDPOrdersBenchSession()
    {
        instance->ops = ops.get();
        rdp_context_new(instance.get());
        context = instance->context;
        // Size and depth are set before the caches and the GDI are created from this context, so
        // that the screen covers every rectangle of the list.
        context->settings->desktopWidth = kRDPOrdersBenchWidth;
        context->settings->desktopHeight = kRDPOrdersBenchHeight;
        context->settings->colorDepth = 32;
        caches = rdpCacheSet::create(context);
        // The context gets its caches before the GDI is created on it.
        context->cache = caches;
        gdi = rdpGdi::create(context, 0x23);
        update = static_cast<rdpUpdate*>(context->update);
        // The value initialisation leaves the cache id at 0, so the bitmap goes to cache 0, index
        // 1, where the MemBlt orders and the direct lookup expect it.
        rdpCacheBitmapV2Order cached{};
        cached.cacheIndex = 1, cached.bitmapBpp = 32;
        cached.bitmapWidth = cached.bitmapHeight = kRDPOrdersBenchSide;
        cached.bitmapLength = uint32_t(bitmapBytes.size());
        cached.bitmapDataStream = bitmapBytes.data();
        // Fired as if the order had arrived from a server. It comes last because the caches and
        // the GDI have to be in place to take the bitmap.
        update->secondary.onCacheBitmapV2.fire(context, &cached);
    }
    ~RDPOrdersBenchSession()
    {
        // Teardown runs against the order of construction. The handlers go first, so that no event
        // can reach a GDI or a cache that is already gone; then the GDI, the caches, and last the
        // context they hang from.
        update->onPalette.clear();
        update->onSurfaceBits.clear();
        update->onBitmapUpdate.clear();
        update->onSwitchSurface.clear();
        update->onSetBounds.clear();
        update->primary = {};
        update->secondary = {};
        update->altsec = {};
        // The context's pointer is cleared before the reference is given up, so it doesn't dangle
        // in between.
        context->gdi = nullptr;
        gdi = nullptr;
        rdpCacheSet::destroy(caches);
        context->cache = nullptr;
        rdp_context_free(instance.get());
    }
};

void BM_OrdersThroughHandlers(benchmark::State& state)
{
    RDPOrdersBenchSession session;
    const std::vector<uint8_t> stream = rdpOrdersBenchStream(rdpOrdersBenchRects());
    GDI_INVALID_AREA* invalid = session.gdi->primarySurface->bitmapContext->invalid_area;
    YSmartPtr<wStream> s = YMake<wStream>();
    for (auto _ : state) {
        // Empties the screen's invalid area, which would otherwise carry over from one iteration
        // to the next; the direct calls do the same, so both start each round alike.
        invalid->used = 0;
        invalid->bounds->empty = 1;
        // Sets the stream over the same bytes again, back at the first order. The vector is
        // declared before the stream and so outlives it.
        s->initWithBuffer(const_cast<uint8_t*>(stream.data()), stream.size(), false);
        // One call consumes one order, so the count has to equal the number of orders in the
        // stream.
        for (uint32_t i = 0; i < kRDPOrdersBenchCount; ++i)
            if (!update_dispatch_order(session.update, s.get())) state.SkipWithError("an order failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRDPOrdersBenchCount);
}

void BM_OrdersThroughHandlers_DirectCalls(benchmark::State& state)
{
    RDPOrdersBenchSession session;
    const std::vector<RDPOrdersBenchRect> rects = rdpOrdersBenchRects();
    GDI_DC* screen = session.gdi->primarySurface->bitmapContext;
    // Finds the very bitmap the orders name, once and before the timed loop.
    auto* source = static_cast<rdpGdiBitmap*>(session.caches->bitmapCache->lookup(0, 1));
    GDI_INVALID_AREA* invalid = screen->invalid_area;
    for (auto _ : state) {
        invalid->used = 0;
        invalid->bounds->empty = 1;
        for (size_t i = 0; i < rects.size(); ++i) {
            const RDPOrdersBenchRect& r = rects[i];
            if (i % 2 == 0) {
                GDI_RECT rect;
                gdi_CRgnToRect(r.x, r.y, kRDPOrdersBenchSide, kRDPOrdersBenchSide, &rect);
                // A brush holds one colour, so each fill makes and deletes its own, and that cost
                // is part of the measurement.
                GDI_BRUSH* brush = gdi_CreateSolidBrush(r.color);
                gdi_FillRect(screen, &rect, brush);
                gdi_DeleteObject(brush);
            } else {
                // The raster operation is the one the orders carry as 0xCC, and the source starts
                // at 0, 0 there too.
                gdi_BitBlt(screen, r.x, r.y, kRDPOrdersBenchSide, kRDPOrdersBenchSide, source->bitmapContext, 0, 0,
                           GDI_SRCCOPY);
            }
        }
        benchmark::ClobberMemory();
    }
    // Items are single drawing operations in both benchmarks.
    state.SetItemsProcessed(int64_t(state.iterations()) * kRDPOrdersBenchCount);
}

} // namespace

BENCHMARK(BM_OrdersThroughHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdersThroughHandlers_DirectCalls)->Unit(benchmark::kMillisecond);
