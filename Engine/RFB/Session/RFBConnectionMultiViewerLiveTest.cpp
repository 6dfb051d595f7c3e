// Four thumbnail sessions of the multi-viewer against four Xvnc servers: each session, started
// with the multi-viewer's flags (automatic reconnect, no sound), draws through one item of the
// multi-viewer scene; the 2 × 2 grid's read-back on llvmpipe shows each server's screen, as xwd
// takes it, at scale 1 in its own tile.

#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

using namespace halvane::test;

namespace {

constexpr int32_t kServers = 4;
constexpr int32_t kDesktopWidth = 320;
constexpr int32_t kDesktopHeight = 200;

class RFBConnectionMultiViewerLive : public MultiViewerFixture {
protected:
    // Pixels of the item's picture area that differ from the screen: the desktop is drawn at
    // scale 1, centred in the area above the 35-point footer.
    int64_t tileDifferences(const std::vector<uint8_t>& pixels, int32_t index, const RGBImage& screen)
    {
        YRect f = item(index)->appliedFrame();
        int32_t left = int32_t(f.x + (f.width - kDesktopWidth) / 2);
        int32_t top = viewHeight - int32_t(f.y + 35 + (f.height - 35 - kDesktopHeight) / 2) - kDesktopHeight;
        if (screen.width != kDesktopWidth || screen.height != kDesktopHeight) return -1;
        int64_t count = 0;
        for (int32_t y = 0; y < kDesktopHeight; ++y)
            for (int32_t x = 0; x < kDesktopWidth; ++x)
                if (viewPixel(pixels, left + x, top + y) != screen.at(x, y)) ++count;
        return count;
    }
};

TEST_F(RFBConnectionMultiViewerLive, FourSessionsDrawTheirScreensIntoTheirTiles)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    std::array<std::unique_ptr<VNCTestDisplay>, kServers> displays;
    std::array<RGBImage, kServers> screens;
    for (int32_t i = 0; i < kServers; ++i) {
        displays[size_t(i)] = std::make_unique<VNCTestDisplay>();
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::Xvnc;
        options.width = kDesktopWidth;
        options.height = kDesktopHeight;
        ASSERT_TRUE(displays[size_t(i)]->start(options)) << displays[size_t(i)]->error();
        ASSERT_TRUE(displays[size_t(i)]->drawPattern(i));
        screens[size_t(i)] = displays[size_t(i)]->screenshot();
        ASSERT_FALSE(screens[size_t(i)].empty());
    }
    // A grid of 2 × 2 tiles of 322 × 277 with whole-point gaps, so every picture lies on pixels.
    ASSERT_NO_FATAL_FAILURE(start(692, 603, kServers, false));
    const YRect tiles[kServers] = {{16, 312, 322, 277}, {354, 312, 322, 277}, {16, 21, 322, 277}, {354, 21, 322, 277}};
    for (int32_t i = 0; i < kServers; ++i) ASSERT_TRUE(sameRect(item(i)->appliedFrame(), tiles[i])) << "item " << i;

    std::array<std::unique_ptr<InputSession>, kServers> sessions;
    for (int32_t i = 0; i < kServers; ++i) {
        auto& session = sessions[size_t(i)];
        session = std::make_unique<InputSession>(
            displays[size_t(i)]->port(),
            [](RFBSettings* entry) { entry->setPreferredBpp(YNumber::numberWithInt(32).get()); },
            kHVInitFlagThumbnail | kHVInitFlagAutoreconnect);
        YSmartPtr<MHVPRenderer> tile = renderer->rendererForItem(i);
        session->connection->setRenderer(tile.get());
        ASSERT_TRUE(session->startAndShow()) << "session " << i;
    }

    bool shown = false;
    std::vector<uint8_t> pixels;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown && std::chrono::steady_clock::now() < end) {
        frame();
        pixels = readBack();
        shown = true;
        for (int32_t i = 0; i < kServers && shown; ++i) shown = tileDifferences(pixels, i, screens[size_t(i)]) == 0;
    }
    writeReadBack("multiviewer-four-xvnc", pixels, viewWidth, viewHeight);
    for (int32_t i = 0; i < kServers; ++i)
        EXPECT_EQ(tileDifferences(pixels, i, screens[size_t(i)]), 0) << "tile " << i << " of port "
                                                                      << displays[size_t(i)]->port();
    EXPECT_TRUE(shown);
    for (int32_t i = 0; i < kServers; ++i) EXPECT_FLOAT_EQ(item(i)->layerHolder()->appliedTransform().m[0], 1.0f);
    for (auto& session : sessions) session->connection->cancel();
}

} // namespace
