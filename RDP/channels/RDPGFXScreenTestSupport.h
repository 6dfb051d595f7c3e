#pragma once
// Test support: a graphics pipeline plugin and client context over a real software GDI, with
// paint handlers that work as the session's do (BeginPaint empties the GDI's invalid area,
// EndPaint collects it, DesktopResize resizes the GDI to the settings' desktop size).

#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/gdi/RdpGdiTestSupport.h"

#include <cstdint>
#include <vector>

namespace halvane::test::rdp {

struct RDPGFXPaintedRect {
    int32_t x, y, width, height;
    bool operator==(const RDPGFXPaintedRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

class RDPGFXScreenTest : public GdiTest {
protected:
    void TearDown() override
    {
        if (plugin) plugin->setClientContext(nullptr);
        context = nullptr;
        plugin = nullptr;
        if (core) {
            core->update->onPaintBegin.clear();
            core->update->onPaintEnd.clear();
            core->update->onDesktopResize.clear();
        }
        GdiTest::TearDown();
    }
    // A desktop of that size, and a pipeline drawing into it.
    void start(uint32_t width = 64, uint32_t height = 48, RDPGFXClientContext::Output output = {})
    {
        makeGdi(32, 0x21, width, height);
        update->onPaintBegin.clear();
        update->onPaintEnd.clear();
        update->onDesktopResize.clear();
        update->onPaintBegin.add([this] {
            ++begins;
            resetInvalid();
        });
        update->onPaintEnd.add([this] {
            ++ends;
            for (int i = 0; i < invalid()->used; ++i) {
                const GDI_RGN& r = invalid()->rect_list[i];
                painted.push_back({r.left, r.top, r.width, r.height});
            }
        });
        update->onDesktopResize.add([this] {
            ++resizes;
            gdi->resize(int32_t(settings->desktopWidth), int32_t(settings->desktopHeight));
        });
        plugin = YMake<RDPGFXPlugin>();
        output.gdi = gdi;
        context = YMake<RDPGFXClientContext>(plugin.get(), std::move(output));
        plugin->setClientContext(context.get());
    }
    RDPGFXSurface* create(uint16_t id, uint16_t width, uint16_t height, uint8_t format = 0x20)
    {
        EXPECT_EQ(context->CreateSurface({id, width, height, format}), 0u);
        return context->surface(id);
    }
    uint32_t resetGraphics(uint32_t width, uint32_t height)
    {
        return context->ResetGraphics(RDPGFXResetGraphics{width, height, 0, {}});
    }
    uint32_t fill(uint16_t id, RDPGFXRect16 r, uint32_t bgrx)
    {
        RDPGFXSolidFill pdu{id, uint8_t(bgrx >> 24), uint8_t(bgrx >> 16), uint8_t(bgrx >> 8), uint8_t(bgrx), {r}};
        return context->SolidFill(pdu);
    }
    // The screen pixel's bytes B, G, R as 0xBBGGRR.
    uint32_t screenBGR(int x, int y) const
    {
        const uint8_t* p = screen()->pixels + (size_t(y) * screen()->width + x) * 4;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    void clearPaints()
    {
        begins = ends = 0;
        painted.clear();
    }

    YSmartPtr<RDPGFXPlugin> plugin;
    YSmartPtr<RDPGFXClientContext> context;
    int begins = 0, ends = 0, resizes = 0;
    std::vector<RDPGFXPaintedRect> painted;
};

} // namespace halvane::test::rdp
