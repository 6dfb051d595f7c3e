#pragma once
// Test support: an instance context with its cache set and a software GDI made for a small
// desktop at the depth and colour flags a test chooses, released with the test.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/codec/Rfx.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/gdi/GdiTypes.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include <cstring>
#include <vector>

namespace halvane::test::rdp {

class GdiTest : public RdpConnectionTest {
protected:
    void TearDown() override
    {
        dropGdi();
        RdpConnectionTest::TearDown();
    }
    void makeGdi(uint32_t depth, uint32_t flags, uint32_t w = 64, uint32_t h = 48)
    {
        dropGdi();
        settings->colorDepth = depth;
        settings->desktopWidth = w;
        settings->desktopHeight = h;
        context = instance->context;
        cacheSet = rdpCacheSet::create(context);
        context->cache = cacheSet;
        gdi = rdpGdi::create(context, flags);
        update = core->update;
    }
    void dropGdi()
    {
        // The lists hold handlers of the GDI and its caches; a later GDI starts from clean lists.
        rdpUpdate* u = core->update;
        u->onPalette.clear();
        u->onSurfaceBits.clear();
        u->onBitmapUpdate.clear();
        u->onSwitchSurface.clear();
        u->onSetBounds.clear();
        u->primary = {};
        u->secondary = {};
        u->altsec = {};
        if (context) context->gdi = nullptr;
        gdi = nullptr;
        rdpCacheSet::destroy(cacheSet);
        if (context) context->cache = nullptr;
        cacheSet = nullptr;
    }
    GDI_BITMAP* screen() const { return gdi->primarySurface->bitmapSurface; }
    GDI_INVALID_AREA* invalid() const { return gdi->primarySurface->bitmapContext->invalid_area; }
    uint32_t pixel(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, screen()->pixels + (size_t(y) * screen()->width + x) * gdi->surfaceBytesPerPixel,
                    size_t(gdi->surfaceBytesPerPixel));
        return v;
    }
    void resetInvalid() const
    {
        invalid()->used = 0;
        invalid()->bounds->empty = 1;
    }

    rdpInstanceContext* context = nullptr;
    rdpCacheSet* cacheSet = nullptr;
    rdpUpdate* update = nullptr;
    YSmartPtr<rdpGdi> gdi;
};

// A RemoteFX message of the picture (w × h pixels of 4 bytes) for the rectangles, from the
// encoder; empty when it cannot be made.
inline std::vector<uint8_t> remoteFxStream(const std::vector<uint8_t>& picture, int w, int h, const RFX_RECT* rects,
                                           int count)
{
    RFX_CONTEXT* encoder = rfx_context_new(true);
    rfx_context_reset(encoder, uint32_t(w), uint32_t(h));
    wStream s;
    std::vector<uint8_t> stream;
    if (s.initWithCapacity(8)) {
        ws_set_length(&s, 0);
        if (rfx_compose_message(encoder, &s, rects, count, picture.data(), w, h, w * 4))
            stream.assign(s.data, s.data + ws_position(&s));
    }
    rfx_context_free(encoder);
    return stream;
}

// The tiles an independent decoder makes of the stream, each 64 × 64 pixels of 4 bytes at its
// place in a w × h picture.
inline std::vector<uint8_t> remoteFxDecoded(const std::vector<uint8_t>& stream, int w, int h)
{
    std::vector<uint8_t> picture(size_t(w) * h * 4);
    RFX_CONTEXT* decoder = rfx_context_new(false);
    RFX_MESSAGE* message = rfx_process_message(decoder, stream.data(), uint32_t(stream.size()));
    for (uint16_t t = 0; message && t < message->numTiles; ++t) {
        const RFX_TILE* tile = message->tiles[t];
        for (int y = 0; y < 64 && tile->y + y < h; ++y)
            for (int x = 0; x < 64 && tile->x + x < w; ++x)
                std::memcpy(&picture[(size_t(tile->y + y) * w + tile->x + x) * 4], tile->data + y * 256 + x * 4, 4);
    }
    rfx_message_free(decoder, message);
    rfx_context_free(decoder);
    return picture;
}

} // namespace halvane::test::rdp
