// The reader against real servers: x11vnc (RFB 3.8 and 3.3) and Xvnc under their X displays, with
// and without VNC authentication. The framebuffer is compared pixel for pixel with an xwd
// screenshot of the display reduced to the pixel format, for each pixel size and each of Raw, RRE,
// CoRRE and Hextile asked for alone; window moves, resizes, cursor shapes and cut text come from
// the X tools on the display.

#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace halvane::test;

namespace {

constexpr double kBound = 15.0;

using Server = VNCTestDisplay::Server;

#define REQUIRE_SERVER(server)                                                                               \
    do {                                                                                                     \
        for (const std::string& tool : VNCTestDisplay::missingTools(server))                                 \
            HALVANE_REQUIRE_TOOL(tool);                                                                      \
    } while (0)

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One client connection driven as a session would drive it.
struct LiveSession {
    explicit LiveSession(int32_t port)
    {
        socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        YSmartPtr<YSocketEndpoint> endpoint =
            YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
        connected = socket->connectWithTimeout(endpoint.get(), kBound) == 0;
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        renderer = YMake<HVGLRenderer>();
        settings = YMake<MemorySettings>();
        delegate = YMake<RecordingDelegate>();
        client = YMake<RFBClient>(kYBitmapFormatRGB565, kYBitmapFormatBGRA32, layer.get(), renderer.get(),
                                  settings.get());
        YSmartPtr<YSocketInputStream> input = YSocketInputStream::streamWithSocket(socket.get());
        YSmartPtr<YSocketOutputStream> output = YSocketOutputStream::streamWithSocket(socket.get());
        input->setTimeout(kBound);
        client->attachStreams(input.get(), output.get());
        client->setDelegate(delegate.get());
    }

    // Version, security (VNC authentication when a password is given), SecurityResult and
    // ServerInit. The result of the first failing step, or the mapped SecurityResult.
    YResult handshake(const char* password)
    {
        if (!connected) return kYResultFail;
        YSmartPtr<YString> version;
        if (YResult r = client->protocolVersionMessage(&version); r < 0) return r;
        bool old = client->isOldProtocol();
        if (YResult r = client->dest()->sendProtocolVersionMessage(3, old ? 3 : 8); r < 0) return r;
        YSmartPtr<YMutableArray> types = YMutableArray::array();
        bool ultra = false, vino = false, vencrypt = false;
        if (YResult r = client->securityMessage(types.get(), &ultra, &vino, &vencrypt); r < 0) return r;
        int32_t chosen = password ? 2 : 1;
        bool offered = false;
        for (uint64_t i = 0; i < types->count(); ++i)
            offered = offered || YCastPtr<YNumber>(types->objectAtIndex(i))->intValue() == chosen;
        if (!offered) return -9999;
        if (!old)
            if (YResult r = client->dest()->sendSecurityMessage(uint8_t(chosen)); r < 0) return r;
        if (chosen == 2)
            if (YResult r = client->performVncAuthentication(YString::stringWithUTF8String(password).get());
                r < 0)
                return r;
        // Before 3.8 no SecurityResult follows "None".
        if (chosen == 2 || !old) {
            YResult mapped = 0;
            if (YResult r = client->securityResultMessage(&mapped); r < 0) return r;
            if (mapped < 0) return mapped;
        }
        if (YResult r = client->dest()->sendClientInitMessage(1); r < 0) return r;
        bool select = false, inUse = false;
        YSmartPtr<YString> user;
        return client->serverInitMessage(&select, &user, &inUse);
    }

    YResult start(int32_t bitsPerPixel, std::vector<int32_t> encodings)
    {
        client->setFramebufferBpp(bitsPerPixel);
        if (YResult r = client->sendSetPixelFormat(bitsPerPixel); r < 0) return r;
        if (YResult r = client->sendSetEncodingsMessage(encodings, false); r < 0) return r;
        client->resetIncrementalState(false);
        return client->sendFramebufferUpdateRequest(false, YIntRect{});
    }

    // Processes messages, asking for the next incremental update after each update, until the
    // condition holds (true) or the time is up or a message fails (false).
    bool pumpUntil(const std::function<bool()>& done, double seconds = kBound)
    {
        double end = now() + seconds;
        while (!done()) {
            double left = end - now();
            if (left <= 0) return false;
            YResult waited = client->waitForServerData(left);
            if (waited == kYResultSocketEmpty || waited == kYResultTimeout) continue;
            if (waited < 0) return false;
            bool update = false, displayInfo = false;
            lastResult = client->processServerMessage(&update, &displayInfo);
            if (lastResult < 0) return false;
            if (update && client->sendFramebufferUpdateRequest(true, YIntRect{}) < 0) return false;
        }
        return true;
    }

    // The reduced colour of a framebuffer pixel and of a screen pixel, per pixel size.
    uint32_t reducedFramebuffer(int32_t bits, int64_t x, int64_t y) const
    {
        const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
        if (bits == 16) {
            uint16_t p = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
            return (uint32_t(p >> 11) << 16) | (uint32_t((p >> 5) & 63) << 8) | (p & 31);
        }
        const uint8_t* p = row + x * 4; // B, G, R, A
        if (bits == 8) return (uint32_t(p[2] >> 5) << 16) | (uint32_t(p[1] >> 5) << 8) | (p[0] >> 6);
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    static uint32_t reducedScreen(int32_t bits, uint32_t rgb)
    {
        uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (bits == 16) return ((r >> 3) << 16) | ((g >> 2) << 8) | (b >> 3);
        if (bits == 8) return ((r >> 5) << 16) | ((g >> 5) << 8) | (b >> 6);
        return rgb;
    }
    // How many pixels differ from the screen (all of them when the sizes differ).
    int64_t differences(int32_t bits, const RGBImage& screen, std::string* first = nullptr) const
    {
        YIntSize size = framebuffer->size();
        if (screen.width != size.width || screen.height != size.height)
            return screen.width * screen.height + 1;
        int64_t count = 0;
        for (int64_t y = 0; y < size.height; ++y)
            for (int64_t x = 0; x < size.width; ++x) {
                uint32_t mine = reducedFramebuffer(bits, x, y), theirs = reducedScreen(bits, screen.at(x, y));
                if (mine != theirs && count++ == 0 && first)
                    *first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(mine) +
                             " vs " + std::to_string(theirs);
            }
        return count;
    }
    // Pumps until the framebuffer equals the screen as it is now.
    bool matchesScreen(VNCTestDisplay& display, int32_t bits, std::string* why)
    {
        RGBImage screen = display.screenshot();
        if (screen.empty()) {
            *why = "no screenshot";
            return false;
        }
        bool same = pumpUntil([&] { return client->isComplete() && differences(bits, screen) == 0; });
        if (!same) {
            std::string first;
            *why = std::to_string(differences(bits, screen, &first)) + " pixels differ, first " + first +
                   ", last result " + std::to_string(lastResult);
        }
        return same;
    }

    YSmartPtr<YSocketPosix> socket;
    bool connected = false;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<MemorySettings> settings;
    YSmartPtr<RecordingDelegate> delegate;
    YSmartPtr<RFBClient> client;
    YResult lastResult = 0;
};

void startDisplay(VNCTestDisplay& display, const VNCTestDisplay::Options& options)
{
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(display.drawPattern(0));
}

// Every pixel size with each encoding alone, the picture changed once within each session.
void checkPictures(Server server, std::vector<int32_t> encodings)
{
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = server;
    startDisplay(display, options);
    int32_t variant = 0;
    for (int32_t bits : {32, 16, 8}) {
        for (int32_t encoding : encodings) {
            SCOPED_TRACE("bits " + std::to_string(bits) + ", encoding " + std::to_string(encoding));
            LiveSession session(display.port());
            ASSERT_EQ(session.handshake(nullptr), 0);
            ASSERT_EQ(session.start(bits, {encoding}), 0);
            std::string why;
            ASSERT_TRUE(session.matchesScreen(display, bits, &why)) << why;
            ASSERT_TRUE(display.drawPattern(++variant));
            ASSERT_TRUE(session.matchesScreen(display, bits, &why)) << "after a change: " << why;
        }
    }
}

} // namespace

TEST(RFBClientLive, X11vncPicturesAtEveryPixelSize)
{
    REQUIRE_SERVER(Server::X11vnc);
    checkPictures(Server::X11vnc, {0, 2, 4, 5});
}

TEST(RFBClientLive, XvncPicturesAtEveryPixelSize)
{
    REQUIRE_SERVER(Server::Xvnc);
    // Xvnc has no CoRRE.
    checkPictures(Server::Xvnc, {0, 2, 5});
}

TEST(RFBClientLive, VncAuthentication)
{
    struct Case {
        Server server;
        bool rfb33;
    };
    const Case cases[] = {{Server::X11vnc, false}, {Server::X11vnc, true}, {Server::Xvnc, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server == Server::X11vnc ? "x11vnc" : "Xvnc") + (c.rfb33 ? " 3.3" : ""));
        REQUIRE_SERVER(c.server);
        VNCTestDisplay display;
        VNCTestDisplay::Options options;
        options.server = c.server;
        options.password = "sec";
        options.rfb33 = c.rfb33;
        startDisplay(display, options);
        {
            LiveSession session(display.port());
            ASSERT_EQ(session.handshake("sec"), 0);
            EXPECT_EQ(session.client->isOldProtocol(), c.rfb33);
            ASSERT_EQ(session.start(32, {5}), 0);
            std::string why;
            EXPECT_TRUE(session.matchesScreen(display, 32, &why)) << why;
        }
        {
            LiveSession wrong(display.port());
            EXPECT_EQ(wrong.handshake("wrong"), -2050);
        }
    }
}

TEST(RFBClientLive, X11vncWithoutAuthenticationAtRFB33)
{
    REQUIRE_SERVER(Server::X11vnc);
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.rfb33 = true;
    startDisplay(display, options);
    LiveSession session(display.port());
    ASSERT_EQ(session.handshake(nullptr), 0);
    EXPECT_TRUE(session.client->isOldProtocol());
    ASSERT_EQ(session.start(16, {0}), 0);
    std::string why;
    EXPECT_TRUE(session.matchesScreen(display, 16, &why)) << why;
}

TEST(RFBClientLive, MovedWindowArrivesAsCopyRect)
{
    REQUIRE_SERVER(Server::Xvnc);
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = Server::Xvnc;
    startDisplay(display, options);
    uint64_t window = display.openWindow(20, 20, 90, 70);
    ASSERT_NE(window, 0u);
    LiveSession session(display.port());
    ASSERT_EQ(session.handshake(nullptr), 0);
    ASSERT_EQ(session.start(32, {1, 0}), 0);
    std::string why;
    ASSERT_TRUE(session.matchesScreen(display, 32, &why)) << why;
    LogCapture logs;
    ASSERT_TRUE(display.moveWindow(window, 150, 90));
    ASSERT_TRUE(session.matchesScreen(display, 32, &why)) << why;
    EXPECT_TRUE(logs.contains("RFBClient", kYLogLevelDebug, "CopyRect"));
}

TEST(RFBClientLive, CursorCutTextAndResize)
{
    REQUIRE_SERVER(Server::Xvnc);
    HALVANE_REQUIRE_TOOL("xclip");
    HALVANE_REQUIRE_TOOL("xrandr");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = Server::Xvnc;
    startDisplay(display, options);
    LiveSession session(display.port());
    ASSERT_EQ(session.handshake(nullptr), 0);
    ASSERT_EQ(session.start(32, {0, -239}), 0);
    std::string why;
    ASSERT_TRUE(session.matchesScreen(display, 32, &why)) << why;

    // A cursor set on the root window arrives with its hot spot. The server sends shapes once the
    // client has moved the pointer itself (until then it draws the cursor into the picture).
    int32_t before = session.delegate->cursorShapes;
    ASSERT_EQ(display.run("xsetroot -cursor_name X_cursor"), 0);
    ASSERT_EQ(session.client->dest()->sendPointerEventMessage(0, 100, 80), 0);
    ASSERT_TRUE(session.pumpUntil([&] { return session.delegate->cursorShapes > before; }));
    ASSERT_TRUE(session.delegate->cursor);
    EXPECT_GT(session.delegate->cursor->size().width, 0);
    EXPECT_GT(session.delegate->cursorHotspot.x, 0);

    // Text put on the clipboard of the display; the server sends it in Latin-1 as the protocol
    // says, so the accent arrives only through the Latin-1 reading.
    ASSERT_EQ(display.run("printf 'caf\\303\\251' | xclip -selection clipboard >/dev/null 2>&1"), 0);
    ASSERT_TRUE(session.pumpUntil([&] { return !session.delegate->cutTexts.empty(); }));
    EXPECT_EQ(session.delegate->cutTexts.back(), "caf\xC3\xA9");

    // A new screen size is reported for the session to act on.
    ASSERT_EQ(display.run("xrandr --fb 400x300"), 0);
    ASSERT_TRUE(session.pumpUntil([&] { return !session.delegate->resizes.empty(); }));
    EXPECT_EQ(session.delegate->resizes.back().width, 400);
    EXPECT_EQ(session.delegate->resizes.back().height, 300);
}
