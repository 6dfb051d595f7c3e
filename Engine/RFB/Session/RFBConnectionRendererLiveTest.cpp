// The VNC session drawn through the viewer renderer, against x11vnc under Xvfb and against Xvnc:
// the session adds its layer and sets the desktop before the view attaches; the view's read-back
// on llvmpipe equals xwd's picture of the server's screen (at 32 bits exactly, at the default 16
// bits with both reduced to 5-6-5); a window opened on the server shows after the next frames
// with only the tiles under it sent; with the mouse-button list bound to the session's pointer
// input, clicks at view points at three zooms land where xdotool says the X pointer is.

#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "Engine/ViewerScene/Layers/HVGLRendererSceneTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/GraphicsLeakSuppressions.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace halvane::test;

namespace {

struct RendererServerCase {
    const char* name;
    VNCTestDisplay::Server server;
    int32_t bpp;
};

// Sends the renderer's button actions to the session, as the viewer window does.
class SessionPointerBinder : public YObject {
public:
    void button(YIntPoint point, int32_t button, bool pressed, bool)
    {
        if (button == HVGLRenderer::kLeftButton) connection->sendPointerEvent(pressed ? 1 : 0, point.x, point.y);
    }
    HVRemoteConnection* connection = nullptr;
};

class RFBConnectionRendererLive : public RendererSceneFixture,
                                  public ::testing::WithParamInterface<RendererServerCase> {
protected:
    // Drawn pixels that differ from the screen, both reduced to 5-6-5 at 16 bits.
    int64_t drawnDifferences(const std::vector<uint8_t>& pixels, const RGBImage& screen, int32_t bpp)
    {
        if (screen.width != pixelsWide || screen.height != pixelsHigh) return -1;
        uint32_t mask = bpp == 32 ? 0xFFFFFF : 0xF8FCF8;
        int64_t count = 0;
        for (int32_t y = 0; y < pixelsHigh; ++y)
            for (int32_t x = 0; x < pixelsWide; ++x) {
                uint32_t drawn = viewPixel(pixels, x, y);
                uint32_t rgb = (drawn & 0xFF) << 16 | (drawn & 0xFF00) | (drawn >> 16 & 0xFF);
                if ((rgb & mask) != (screen.at(x, y) & mask)) ++count;
            }
        return count;
    }
    // Frames until the view shows the screen (bounded); the most tiles one frame sent.
    bool drawUntilShown(const RGBImage& screen, int32_t bpp, int* mostUploads = nullptr)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            GLCallCounter counter;
            frame();
            int uploads = counter.calls().texImage2D + counter.calls().texSubImage2D;
            if (mostUploads) *mostUploads = std::max(*mostUploads, uploads);
            if (drawnDifferences(readBack(), screen, bpp) == 0) return true;
        }
        return false;
    }
    bool pointerAt(VNCTestDisplay& display, YIntPoint point)
    {
        std::string want = "x:" + std::to_string(point.x) + " y:" + std::to_string(point.y) + " ", where;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            where.clear();
            display.run("xdotool getmouselocation", 10, &where);
            if (where.rfind(want, 0) == 0) return true;
        }
        ADD_FAILURE() << "the X pointer is at " << where << ", not " << want;
        return false;
    }
};

TEST_P(RFBConnectionRendererLive, TheSessionsScreenIsDrawnAndClickedThroughTheRenderer)
{
    const RendererServerCase& c = GetParam();
    for (const std::string& tool : VNCTestDisplay::missingTools(c.server)) HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("xdotool");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = c.server;
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(display.drawPattern(1));
    int32_t bpp = c.bpp;
    InputSession session(display.port(), [bpp](RFBSettings* entry) {
        if (bpp == 32) entry->setPreferredBpp(YNumber::numberWithInt(32).get());
    });
    ASSERT_TRUE(session.startAndShow());
    // The layer and the desktop came before any view.
    ASSERT_EQ(session.renderer->layerCount(), 1);
    EXPECT_EQ(session.renderer->desktopRect(), (YIntRect{0, 0, 320, 200}));

    ASSERT_NO_FATAL_FAILURE(start(320, 200, 1, session.renderer.get()));
    RGBImage screen = display.screenshot();
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(drawUntilShown(screen, bpp)) << "the view never showed the screen";
    std::string name = std::string("renderer-") + c.name;
    writeReadBack(name, readBack(), pixelsWide, pixelsHigh);

    // A window in the first of the two 256-point tile columns: no frame sends the other tile.
    ASSERT_NE(display.openWindow(40, 30, 50, 40), 0u);
    RGBImage changed = display.screenshot();
    int mostUploads = 0;
    EXPECT_TRUE(drawUntilShown(changed, bpp, &mostUploads)) << "the window never showed";
    EXPECT_EQ(mostUploads, 1);
    writeReadBack(name + "-window", readBack(), pixelsWide, pixelsHigh);

    auto binder = YMake<SessionPointerBinder>();
    binder->connection = session.connection.get();
    renderer->mouseButtonCallback.addSynchronous(binder.get(), &SessionPointerBinder::button);
    renderer->setMinimumZoomScale(0.25f);
    struct Click {
        float zoom;
        YIntPoint expected; // of view point (200, 120), y up, centred on the desktop
    };
    for (Click click : {Click{0.5f, {240, 60}}, Click{1.0f, {200, 80}}, Click{2.0f, {180, 90}}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << click.zoom);
        renderer->zoomToFit(false, false, click.zoom);
        frames(2);
        ASSERT_FLOAT_EQ(renderer->zoomScale(), click.zoom);
        EXPECT_EQ(renderer->viewPointToFramebuffer(200, 120), click.expected);
        dispatch(YGLMouseEvent::createLeftDown(200, 120));
        dispatch(YGLMouseEvent::createLeftUp(200, 120));
        EXPECT_TRUE(pointerAt(display, click.expected));
    }
    renderer->mouseButtonCallback.removeTarget(binder.get());
}

INSTANTIATE_TEST_SUITE_P(Servers, RFBConnectionRendererLive,
                         ::testing::Values(RendererServerCase{"x11vnc-32", VNCTestDisplay::Server::X11vnc, 32},
                                           RendererServerCase{"x11vnc-16", VNCTestDisplay::Server::X11vnc, 16},
                                           RendererServerCase{"xvnc-32", VNCTestDisplay::Server::Xvnc, 32},
                                           RendererServerCase{"xvnc-16", VNCTestDisplay::Server::Xvnc, 16}),
                         [](const ::testing::TestParamInfo<RendererServerCase>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

} // namespace
