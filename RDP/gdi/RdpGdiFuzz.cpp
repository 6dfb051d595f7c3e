// Fuzzes the GDI's consumers of server bitmaps: a bitmap update rectangle and a surface bits
// command whose size, depth, codec and compression come from the first six bytes, the rest being
// their data, painted into a small screen; then the same data as drawing orders, drawn by the
// order handlers and the glyph cache.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/MRDPOps.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/update/RdpUpdate.h"

#include <cstdint>
#include <vector>

namespace {

// Builds a complete session with stub callbacks, feeds it one input through three routes and tears
// it down again, so no state passes from one input to the next. The bitmap update, the surface
// command and the drawing orders share one context, one cache set and one GDI, so each route meets
// what the earlier ones left behind. The stubs answer zero or false.
class RdpGdiFuzzOps : public YObject, public MRDPOps {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    int32_t prepareSession(YObject*, double) override { return 0; }
    int32_t sessionReady() override { return 0; }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>*, YSmartPtr<YString>*) override { return false; }
    bool acceptServerCertificate(YObject*, YObject*, int32_t) override { return false; }
    int32_t deliverChannelData(uint16_t, const uint8_t*, uint64_t, uint32_t, uint64_t) override { return 0; }
};
const YClassName RdpGdiFuzzOps::kClassName = "RdpGdiFuzzOps";

// The selector bytes are reduced modulo 8 and modulo 5, the lengths of these two tables, so both
// moduli must change with them.
constexpr uint32_t kRdpGdiFuzzDepths[] = {8, 15, 16, 24, 32, 0, 1, 7};
constexpr uint32_t kRdpGdiFuzzCodecs[] = {0, 1, 2, 3, 9};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An input of exactly six bytes goes on with an empty body.
    if (size < 6) return 0;
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    YSmartPtr<RdpGdiFuzzOps> ops = YMake<RdpGdiFuzzOps>();
    instance->ops = ops.get();
    if (!rdp_context_new(instance.get())) return 0;
    rdpInstanceContext* context = instance->context;
    context->settings->desktopWidth = 96;
    context->settings->desktopHeight = 80;
    context->settings->colorDepth = 32;
    rdpCacheSet* caches = rdpCacheSet::create(context);
    context->cache = caches;
    YSmartPtr<rdpGdi> gdi = rdpGdi::create(context, 0x23);
    auto* update = static_cast<rdpUpdate*>(instance->context->update);
    // Sizes run from 1 to 130 on a 96 by 80 screen, so pictures can overhang it; a left of 96 to
    // 99 starts beyond its right edge.
    const uint32_t width = 1 + data[0] % 130, height = 1 + data[1] % 130;
    const uint32_t bpp = kRdpGdiFuzzDepths[data[2] % 8];
    const uint32_t codec = kRdpGdiFuzzCodecs[data[3] % 5];
    const bool compressed = data[4] & 1;
    const uint32_t left = data[5] % 100;
    std::vector<uint8_t> body(data + 6, data + size);

    rdpBitmapUpdate bitmaps;
    rdpBitmapData r{};
    r.destLeft = left;
    r.destTop = left / 2;
    // The right and bottom edges are inclusive: left 10 and width 5 give 14.
    r.destRight = left + width - 1;
    r.destBottom = left / 2 + height - 1;
    r.width = width;
    r.height = height;
    r.bitsPerPixel = bpp;
    r.compressed = compressed;
    // The length is that of the body whatever size and depth claim, so data too short or too long
    // for the picture gets through.
    r.bitmapLength = uint32_t(body.size());
    r.bitmapDataStream = body.data();
    bitmaps.rectangles.push_back(r);
    bitmaps.numberRectangles = 1;
    update->onBitmapUpdate.fire(bitmaps);

    rdpSurfaceBits command{};
    command.destLeft = left;
    command.destTop = left / 3;
    command.bpp = bpp;
    // The codec reaches only this command, the compression bit only the update above.
    command.codecID = codec;
    command.width = width;
    command.height = height;
    command.bitmapDataLength = uint32_t(body.size());
    command.bitmapData = body.data();
    update->onSurfaceBits.fire(context, command);

    update->orders.glyphV2 = (data[4] & 2) != 0;
    YSmartPtr<wStream> orders = YMake<wStream>();
    orders->initWithBuffer(body.data(), body.size(), false);
    // Stops after 256 orders, at the end of the data, at ordersEnded or at the first order that
    // fails.
    for (int i = 0; i < 256 && ws_remaining(orders.get()) > 0 && !update->orders.ordersEnded; ++i)
        if (!update_dispatch_order(update, orders.get())) break;
    // The GDI reference goes first, then the caches, and the context last; both context pointers
    // are cleared before rdp_context_free sees them.
    gdi = nullptr;
    context->gdi = nullptr;
    rdpCacheSet::destroy(caches);
    context->cache = nullptr;
    rdp_context_free(instance.get());
    return 0;
}
