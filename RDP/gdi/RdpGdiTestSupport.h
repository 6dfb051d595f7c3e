#pragma once
// Test support: an instance context with its cache set and a software GDI made for a small
// desktop at the depth and colour flags a test chooses, released with the test.

#include "RDP/cache/RdpCacheSet.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpSettings.h"
#include "RDP/gdi/GdiTypes.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/gdi/RdpGdiBitmap.h"

#include <cstring>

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

} // namespace halvane::test::rdp
