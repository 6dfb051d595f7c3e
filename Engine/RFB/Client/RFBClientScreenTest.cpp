// The desktop size ServerInit gives reaches the renderer, the framebuffer and the layer.

#include "Engine/RFB/Client/RFBClientScreen.h"

#include "Engine/RFB/Client/RFBClientTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(RFBClientScreen, TheServerSizeSizesTheShownDesktopAndTheFramebuffer)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    RFBClientScreen screen(layer.get(), renderer.get());
    // The screen is given only the layer, so the framebuffer must have been fetched through the
    // layer's interface.
    EXPECT_EQ(screen.framebuffer(), framebuffer.get());
    screen.setServerSize(640, 480);
    EXPECT_EQ(screen.serverWidth(), 640);
    EXPECT_EQ(screen.serverHeight(), 480);
    // setServerSize only stores the numbers; this call is what changes the renderer and the
    // framebuffer, as the checks below read back from each.
    screen.applyServerSize(640, 480);
    const YIntRect shown = screen.shownDesktop();
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(framebuffer->size().width, 640);
    EXPECT_EQ(framebuffer->size().height, 480);
}

TEST(RFBClientScreen, WithoutALayerOrRendererNothingIsDrawnOrShown)
{
    RFBClientScreen screen(nullptr, nullptr);
    EXPECT_EQ(screen.framebuffer(), nullptr);
    // With null objects both interface casts give null, so locking, unlocking and resizing must
    // all pass without touching anything.
    screen.lockLayer();
    screen.unlockLayer();
    screen.applyServerSize(100, 100);
    // The 100 by 100 just applied had no renderer to go to, so the shown rectangle stays empty.
    EXPECT_EQ(screen.shownDesktop().width, 0);
    EXPECT_EQ(screen.shownDesktop().height, 0);
}

} // namespace
