// The reader against real servers: x11vnc (RFB 3.8 and 3.3) and Xvnc under their X displays, with
// and without VNC authentication. The framebuffer is compared pixel for pixel with an xwd
// screenshot of the display reduced to the pixel format, for each pixel size and each of Raw, RRE,
// CoRRE and Hextile asked for alone; window moves, resizes, cursor shapes and cut text come from
// the X tools on the display.

#include "Engine/RFB/Client/RFBClientLiveTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

using Server = VNCTestDisplay::Server;

void startDisplay(VNCTestDisplay& display, const VNCTestDisplay::Options& options)
{
    ASSERT_TRUE(display.start(options)) << display.error();
    ASSERT_TRUE(display.drawPattern(0));
}

// The end of a server's log, which says what it did with the last clients.
std::string lastWords(const std::string& log)
{
    const size_t kKept = 1500;
    return log.size() <= kKept ? log : log.substr(log.size() - kKept);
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
            ASSERT_EQ(session.handshake(nullptr), 0)
                << "port " << display.port() << ", the server's last words:\n"
                << lastWords(display.serverOutput());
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
