// Showing the graphics pipeline's surfaces in a real software GDI through paint handlers that
// work as the session's: nothing before the first ResetGraphics, then only what changed; the
// mapping's origin and its clearing of the invalid region; one paint cycle per frame; a desktop
// resize through the desktop-resize handlers; boxes cut at the desktop's edges; a surface mapped
// to a RemoteApp window drawn into it once the window exists, with its alpha plane.

#include "RDP/channels/RDPGFXScreenTestSupport.h"

#include "RDP/update/RdpRail.h"

#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <gtest/gtest.h>

namespace {

using halvane::test::rdp::RDPGFXPaintedRect;
using halvane::test::rdp::RDPGFXScreenTest;
using Painted = std::vector<RDPGFXPaintedRect>;

class RDPGFXClientContextOutputTest : public RDPGFXScreenTest {};

TEST_F(RDPGFXClientContextOutputTest, NothingIsShownBeforeTheFirstResetThenOnlyWhatChanged)
{
    start();
    create(1, 64, 48);
    ASSERT_EQ(context->MapSurfaceToOutput({1, 0, 0, 0}), 0u);
    ASSERT_EQ(fill(1, {0, 0, 10, 10}, 0x112233FF), 0u);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(screenBGR(5, 5), 0u);

    ASSERT_EQ(resetGraphics(64, 48), 0u);
    EXPECT_EQ(resizes, 0) << "the same size";
    EXPECT_TRUE(context->graphicsReset());
    ASSERT_EQ(fill(1, {20, 20, 30, 25}, 0x445566FF), 0u);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(painted, (Painted{{20, 20, 10, 5}}));
    EXPECT_EQ(screenBGR(22, 22), 0x445566u);
    EXPECT_EQ(screenBGR(5, 5), 0u) << "the fill before the reset stays in the surface";
    EXPECT_EQ(context->surface(1)->pixelsAt(5, 5)[0], 0x11);
}

TEST_F(RDPGFXClientContextOutputTest, AMappingPlacesTheSurfaceAndForgetsWhatCameBefore)
{
    start();
    ASSERT_EQ(resetGraphics(64, 48), 0u);
    create(2, 16, 16);
    ASSERT_EQ(fill(2, {0, 0, 16, 16}, 0x0000FFFF), 0u);
    EXPECT_EQ(begins, 0) << "not mapped yet";
    ASSERT_EQ(context->MapSurfaceToOutput({2, 0, 40, 30}), 0u);
    EXPECT_EQ(begins, 0);
    ASSERT_EQ(fill(2, {0, 0, 4, 4}, 0x00FF00FF), 0u);
    EXPECT_EQ(painted, (Painted{{40, 30, 4, 4}}));
    EXPECT_EQ(screenBGR(41, 31), 0x00FF00u);
    EXPECT_EQ(screenBGR(50, 40), 0u) << "drawn before the mapping, not changed since";

    // A surface reaching past the desktop's corner is cut there.
    clearPaints();
    create(3, 16, 16);
    ASSERT_EQ(context->MapSurfaceToOutput({3, 0, 56, 44}), 0u);
    ASSERT_EQ(fill(3, {0, 0, 16, 16}, 0xFF0000FF), 0u);
    EXPECT_EQ(painted, (Painted{{56, 44, 8, 4}}));
    EXPECT_EQ(screenBGR(63, 47), 0xFF0000u);
    // One mapped wholly outside shows nothing and still closes its paint cycle.
    clearPaints();
    create(4, 8, 8);
    ASSERT_EQ(context->MapSurfaceToOutput({4, 0, 100, 100}), 0u);
    ASSERT_EQ(fill(4, {0, 0, 8, 8}, 0xFFFFFFFF), 0u);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(painted.empty());
}

TEST_F(RDPGFXClientContextOutputTest, AFrameIsShownOnceAtItsEnd)
{
    start();
    ASSERT_EQ(resetGraphics(64, 48), 0u);
    create(0, 64, 48);
    ASSERT_EQ(context->MapSurfaceToOutput({0, 0, 0, 0}), 0u);
    ASSERT_EQ(context->StartFrame({0, 1}), 0u);
    ASSERT_EQ(fill(0, {0, 0, 2, 2}, 0x010101FF), 0u);
    ASSERT_EQ(fill(0, {30, 10, 34, 12}, 0x020202FF), 0u);
    ASSERT_EQ(context->SurfaceToSurface({0, 0, {0, 0, 2, 2}, {{60, 40}}}), 0u);
    EXPECT_EQ(begins + ends, 0);
    ASSERT_EQ(context->EndFrame({1}), 0u);
    EXPECT_FALSE(context->inFrame());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(painted, (Painted{{0, 0, 62, 42}})) << "the bounding box of the frame's changes";
    EXPECT_EQ(screenBGR(61, 41), 0x010101u);

    // Outside a frame, a command that changed nothing still closes a paint cycle.
    clearPaints();
    ASSERT_EQ(context->SolidFill({0, 1, 2, 3, 4, {}}), 0u);
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(RDPGFXClientContextOutputTest, ANewSizeResizesTheDesktopThroughItsHandlers)
{
    start(64, 48);
    create(1, 16, 16);
    ASSERT_EQ(context->MapSurfaceToOutput({1, 0, 0, 0}), 0u);
    ASSERT_EQ(resetGraphics(80, 60), 0u);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(gdi->width, 80);
    EXPECT_EQ(gdi->height, 60);
    EXPECT_EQ(settings->desktopWidth, 80u);
    ASSERT_EQ(resetGraphics(80, 60), 0u);
    EXPECT_EQ(resizes, 1);
    // A desktop no GDI can be is refused before anything changes.
    for (auto size : {std::pair<uint32_t, uint32_t>{0, 60}, {80, 0}, {16385, 60}}) {
        EXPECT_EQ(resetGraphics(size.first, size.second), 13u);
        EXPECT_EQ(gdi->width, 80);
    }
    ASSERT_EQ(fill(1, {10, 10, 16, 16}, 0x0A0B0CFF), 0u);
    EXPECT_EQ(screenBGR(12, 12), 0x0A0B0Cu) << "the resized screen is drawn into";
}

// Makes each RemoteApp window a window object with a framebuffer of its own, as the session does
// in high-definition mode.
class RDPGFXOutputTestWindows : public MrailDelegate {
public:
    void railWindowCreated(RDPWindow* record) override
    {
        YSmartPtr<RFBFramebuffer> bitmap = YMake<RFBFramebuffer>(0);
        bitmap->setInternalFormat(kYBitmapFormatRGBA32);
        record->localWindow = HVWindow::create(int32_t(record->windowId), bitmap.get(), nullptr, true, false, 1.0f);
    }
    void railWindowDeleted(RDPWindow*) override {}
    void railWindowGeometryChanged(RDPWindow*) override {}
    void railWindowShowStateChanged(RDPWindow*, uint32_t) override {}
    void railWindowTitleChanged(RDPWindow*) override {}
    void railWindowIconChanged(RDPWindow*, const rdpIconHolder*, rdpRail*) override {}
    void railNotifyIconCreated(uint32_t, uint32_t, const rdpIconInfo*) override {}
    void railNotifyIconUpdated(uint32_t, uint32_t, const rdpIconInfo*) override {}
    void railNotifyIconDeleted(uint32_t, uint32_t) override {}
    void railWindowRectsChanged(RDPWindow*) override {}
    void railVisibilityChanged(RDPWindow*) override {}
    void railMonitoredDesktop(const uint32_t*, uint32_t, uint32_t) override {}
    void railNonMonitoredDesktop(RDPWindow*) override {}
};

TEST_F(RDPGFXClientContextOutputTest, ASurfaceMappedToAWindowIsDrawnIntoItOnceItExists)
{
    RDPGFXOutputTestWindows delegate;
    rdpRail rail;
    rail.init(settings, &delegate);
    RDPGFXClientContext::Output output;
    output.windows = rail.windowList;
    start(64, 48, output);
    ASSERT_EQ(resetGraphics(64, 48), 0u);
    RDPGFXSurface* s = create(5, 8, 4, 0x21);
    ASSERT_EQ(context->SolidFill({5, 0x10, 0x20, 0x30, 0x80, {{0, 0, 8, 4}}}), 0u);
    ASSERT_EQ(context->SolidFill({5, 0x40, 0x50, 0x60, 0x7F, {{2, 1, 4, 3}}}), 0u);
    EXPECT_EQ(s->alphaAt(2, 1)[0], 0x7F);
    ASSERT_EQ(context->MapSurfaceToWindow({5, 0x100000007ull, 8, 4}), 0u) << "the low 32 bits name window 7";
    EXPECT_TRUE(s->outputMapped);
    EXPECT_EQ(begins, 0) << "window 7 does not exist yet";

    rdpWindowOrderInfo info{7, kRdpWindowOrderTypeWindow | kRdpWindowOrderStateNew, 0};
    rdpWindowStateOrder state{};
    rail.windowList->createOrUpdate(&info, &state);
    YSmartPtr<RDPWindow> record = rail.windowList->windowForId(7);
    ASSERT_TRUE(record);
    auto* window = YCastPtr<HVWindow>(record->localWindow.get());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isActive()) << "told the surface has an alpha plane";
    YSmartPtr<RFBFramebuffer> framebuffer = window->layerFramebuffer();
    ASSERT_TRUE(framebuffer);
    EXPECT_EQ(framebuffer->physicalWidth(), 8);
    EXPECT_EQ(framebuffer->physicalHeight(), 4);
    EXPECT_TRUE(framebuffer->isComplete());
    const uint8_t* row0 = framebuffer->pixelData();
    const uint8_t* row1 = row0 + framebuffer->rowBytes();
    EXPECT_EQ(std::vector<uint8_t>(row0, row0 + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x80}));
    EXPECT_EQ(std::vector<uint8_t>(row1 + 8, row1 + 12), (std::vector<uint8_t>{0x60, 0x50, 0x40, 0x7F}));
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(region16_is_empty(&s->invalidRegion));

    // Later changes go to the window, not the desktop.
    ASSERT_EQ(context->SolidFill({5, 1, 2, 3, 4, {{7, 3, 8, 4}}}), 0u);
    const uint8_t* last = row0 + 3 * framebuffer->rowBytes() + 7 * 4;
    EXPECT_EQ(std::vector<uint8_t>(last, last + 4), (std::vector<uint8_t>{3, 2, 1, 4}));
    EXPECT_EQ(screenBGR(7, 3), 0u);
    plugin->setClientContext(nullptr);
    context = nullptr;
    rail.release();
}

} // namespace
