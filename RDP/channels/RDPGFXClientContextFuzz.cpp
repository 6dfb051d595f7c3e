// Fuzzes the graphics pipeline's client context through the PDU reader: the input is one
// decompressed message, read after a fixed start (a reset desktop of 256 x 192, surface 1 of
// 128 x 96 with an alpha plane mapped across the desktop's corner, surface 2 of 64 x 64 at the
// origin, cache slot 1 filled), with a real software GDI and paint handlers. Surfaces above
// 512 x 512 pixels are refused so that one input cannot ask for gigabytes; everything is deleted
// afterwards, as when the server closes the channel.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPduReader.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/core/MRDPOps.h"
#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include <cstddef>
#include <cstdint>

namespace {

class RDPGFXClientContextFuzzOps : public YObject, public MRDPOps {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPGFXClientContextFuzzOps"; }
    int32_t prepareSession(YObject*, double) override { return 0; }
    int32_t sessionReady() override { return 0; }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>*, YSmartPtr<YString>*) override { return false; }
    bool acceptServerCertificate(YObject*, YObject*, int32_t) override { return false; }
    int32_t deliverChannelData(uint16_t, const uint8_t*, uint64_t, uint32_t, uint64_t) override { return 0; }
};

class RDPGFXClientContextFuzzContext : public RDPGFXClientContext {
public:
    using RDPGFXClientContext::RDPGFXClientContext;
    uint32_t CreateSurface(const RDPGFXCreateSurface& pdu) override
    {
        if (uint32_t(pdu.width) * pdu.height > 512 * 512) return kRDPGFXDataTooShort;
        return RDPGFXClientContext::CreateSurface(pdu);
    }
};

struct RDPGFXClientContextFuzzDesktop {
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    YSmartPtr<RDPGFXClientContextFuzzOps> ops = YMake<RDPGFXClientContextFuzzOps>();
    YSmartPtr<rdpGdi> gdi;
    YSmartPtr<RDPGFXPlugin> plugin = YMake<RDPGFXPlugin>();
    YSmartPtr<RDPGFXClientContextFuzzContext> context;

    RDPGFXClientContextFuzzDesktop()
    {
        instance->ops = ops.get();
        rdp_context_new(instance.get());
        rdpInstanceContext* c = instance->context;
        c->settings->desktopWidth = 256;
        c->settings->desktopHeight = 192;
        c->settings->colorDepth = 32;
        c->cache = rdpCacheSet::create(c);
        gdi = rdpGdi::create(c, 0x21);
        rdpGdi* screen = gdi.get();
        c->core->update->onPaintBegin.add([screen] {
            if (GDI_INVALID_AREA* area = screen->primarySurface->bitmapContext->invalid_area) area->used = 0;
        });
        RDPGFXClientContext::Output output;
        output.gdi = gdi;
        context = YMake<RDPGFXClientContextFuzzContext>(plugin.get(), output);
        plugin->setClientContext(context.get());
    }
    void begin()
    {
        context->ResetGraphics({256, 192, 0, {}});
        context->CreateSurface({1, 128, 96, 0x21});
        context->CreateSurface({2, 64, 64, 0x20});
        context->MapSurfaceToOutput({1, 0, 200, 150});
        context->MapSurfaceToOutput({2, 0, 0, 0});
        context->SurfaceToCache({1, 0, 1, {0, 0, 16, 16}});
    }
    // Deletes every surface and evicts every entry, as a closing channel does, without the cost of
    // a new bulk decompression context each time.
    void end()
    {
        for (uint16_t id : plugin->surfaceIds()) {
            context->DeleteSurface({id});
            plugin->setSurfaceData(id, nullptr);
        }
        for (uint32_t slot = 1; slot <= plugin->maxCacheSlots(); ++slot)
            if (plugin->cacheSlotData(uint16_t(slot))) context->EvictCacheEntry({uint16_t(slot)});
        context->EndFrame({0});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RDPGFXClientContextFuzzDesktop* desktop = new RDPGFXClientContextFuzzDesktop();
    desktop->begin();
    RDPGFXPduReader reader;
    reader.readMessage(data, size, desktop->context.get());
    desktop->end();
    return 0;
}
