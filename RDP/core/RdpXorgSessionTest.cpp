// A real X session behind xrdp (Xorg with xorgxrdp, started by xrdp-sesman for a test account):
// with every order off and xrdp's bitmap compression off, the bitmap updates, put together from
// their bottom-up rows, equal xwd of the session's display at 16 and 32 bits a pixel, on the fast
// path and the slow path, over TLS and RDP security, also after the picture changes; keys and
// mouse sent by the client, on the fast path and, with xrdp's fast-path input off, the
// slow path, arrive on the session's display as xinput and xdotool see them there; the clipboard
// PDUs of the session's channel server reach the client's channel data delegate.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpInput.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/update/RdpUpdate.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::XrdpSessionServer;
using halvane::test::rdp::rdpPki;

constexpr double kRdpXorgSessionTimeout = 60.0;
constexpr uint16_t kRdpXorgPointerMove = 0x0800;
constexpr uint16_t kRdpXorgPointerDown = 0x8000;
constexpr uint16_t kRdpXorgButton1 = 0x1000;
constexpr uint16_t kRdpXorgButton2 = 0x2000;
constexpr uint16_t kRdpXorgRelease = 0x8000;

class RdpXorgSessionTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        HALVANE_REQUIRE_TOOL("xinput");
        HALVANE_REQUIRE_TOOL("xdotool");
        HALVANE_REQUIRE_TOOL("xmodmap");
        HALVANE_REQUIRE_TOOL("stdbuf");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpConnectionTest::SetUp();
        useTestCredentials();
        std::free(settings->username);
        settings->username = strdup(XrdpSessionServer::kUser);
        std::free(settings->password);
        settings->password = strdup(XrdpSessionServer::kPassword);
        settings->allowRdpSecurity = false;
        settings->desktopWidth = 640;
        settings->desktopHeight = 480;
        std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        rdpChannelEntry& clipboard = settings->staticChannels[settings->staticChannelCount++];
        std::memset(&clipboard, 0, sizeof clipboard);
        std::strncpy(clipboard.name, "cliprdr", sizeof clipboard.name - 1);
    }

    // xrdp (a new server, made before the script so that it can name the server's files) with
    // the extra [Globals] lines and the start script, the clipboard channel allowed; connected
    // once it is active.
    void startSession(const std::string& globals, const std::string& script)
    {
        ASSERT_EQ(server->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                                    "\nbitmap_cache=false\nmax_bpp=32\n" + globals +
                                    "\nallow_channels=true\n[Channels]\ncliprdr=true",
                                "exec 2>> '" + server->sessionLog() + "'\n" + script),
                  "");
        aimAt(server->port());
        halvane::test::LogCapture logs;
        ASSERT_EQ(rdp_run_connection(core, nullptr, kRdpXorgSessionTimeout), 0)
            << halvane::test::rdp::logRecordsText(logs) << server->daemon().readFile("xrdp.log");
    }

    // Over TLS with xrdp's fast-path setting given.
    void startInputSession(const std::string& fastPath)
    {
        server = std::make_unique<XrdpSessionServer>();
        startSession("security_layer=tls\nuse_fastpath=" + fastPath, "exec sleep 3600\n");
    }

    // Whether the session's server holds the key or button ("key[38]", "button[1]") of
    // xorgxrdp's keyboard or mouse device down.
    bool isDown(const char* device, const std::string& item) const
    {
        return server->onDisplay(std::string("xinput query-state ") + device).find(item + "=down") != std::string::npos;
    }

    // The keycode the session's keymap ("xmodmap -pke") gives the keysym first, or 0.
    int keycode(const std::string& keysym)
    {
        if (keymap.empty()) {
            std::istringstream lines(server->onDisplay("xmodmap -pke"));
            std::string line;
            while (std::getline(lines, line)) {
                std::istringstream words(line);
                std::string keyword, equals, name;
                int code = 0;
                if (words >> keyword >> code >> equals >> name && keyword == "keycode") keymap.emplace(name, code);
            }
        }
        const auto found = keymap.find(keysym);
        return found != keymap.end() ? found->second : 0;
    }

    // Sends the press, waits until the server holds the item down, sends the release and waits
    // until it is up again.
    void expectPressAndRelease(const char* device, const std::string& item, const std::function<void(bool)>& send)
    {
        send(true);
        EXPECT_TRUE(pumpUntil([&] { return isDown(device, item); })) << item << " never went down";
        send(false);
        EXPECT_TRUE(pumpUntil([&] { return !isDown(device, item); })) << item << " never came up";
    }

    std::string pointerAt() const { return server->onDisplay("xdotool getmouselocation"); }

    std::unique_ptr<XrdpSessionServer> server;
    std::map<std::string, int> keymap;
};

TEST_F(RdpXorgSessionTest, KeysAndMouseArriveOnTheSessionsDisplay)
{
    struct Case {
        const char* fastPath;
        bool fastPathInput;
    } cases[] = {{"both", true}, {"output", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fastPath);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(startInputSession(c.fastPath));
        EXPECT_EQ(settings->fastPathInputOn, c.fastPathInput);
        rdpInputSender* input = core->input;
        ASSERT_TRUE(pumpUntil([&] {
            input_pointer_event(input, kRdpXorgPointerMove, 123, 45);
            return pointerAt().rfind("x:123 y:45 ", 0) == 0;
        })) << pointerAt();
        struct Key {
            uint16_t scancode;
            const char* keysym;
        } keys[] = {{0x1E, "a"}, {0x148, "Up"}, {0x11D, "Control_R"}};
        for (const Key& key : keys) {
            SCOPED_TRACE(key.keysym);
            const int code = keycode(key.keysym);
            ASSERT_NE(code, 0);
            expectPressAndRelease("xrdpKeyboard", "key[" + std::to_string(code) + "]",
                                  [&](bool down) { input_key_by_scancode(input, down, key.scancode); });
        }
        const int z = keycode("z");
        ASSERT_NE(z, 0);
        expectPressAndRelease("xrdpKeyboard", "key[" + std::to_string(z) + "]",
                              [&](bool down) { input_key_by_unicode(input, down ? 0 : kRdpXorgRelease, 'z'); });
        input_pointer_event(input, kRdpXorgPointerMove, 300, 200);
        EXPECT_TRUE(pumpUntil([&] { return pointerAt().rfind("x:300 y:200 ", 0) == 0; })) << pointerAt();
        struct Button {
            uint16_t flag;
            const char* item;
        } buttons[] = {{kRdpXorgButton1, "button[1]"}, {kRdpXorgButton2, "button[3]"}};
        for (const Button& button : buttons)
            expectPressAndRelease("xrdpMouse", button.item, [&](bool down) {
                input_pointer_event(input, uint16_t(button.flag | (down ? kRdpXorgPointerDown : 0)), 300, 200);
            });
        rdp_core_disconnect(core);
        server.reset();
    }
}

TEST_F(RdpXorgSessionTest, TheChannelServersClipboardPdusReachTheChannelDelegate)
{
    ASSERT_NO_FATAL_FAILURE(startInputSession("both"));
    const uint16_t id = settings->staticChannels[0].channelId;
    ASSERT_NE(id, 0);
    // The channel server opens the clipboard with its capabilities and Monitor Ready (message
    // types 7 and 1), each whole in one chunk.
    std::vector<uint16_t> types;
    ASSERT_TRUE(pumpUntil([&] {
        types.clear();
        for (const halvane::test::rdp::RecordedChannelData& data : ops->channelData)
            if (data.channelId == id && data.bytes.size() >= 2) types.push_back(uint16_t(data.bytes[0] | data.bytes[1] << 8));
        return std::find(types.begin(), types.end(), 1) != types.end();
    })) << ops->channelData.size() << " chunks";
    EXPECT_NE(std::find(types.begin(), types.end(), 7), types.end());
    for (const halvane::test::rdp::RecordedChannelData& data : ops->channelData) {
        EXPECT_EQ(data.channelId, id);
        EXPECT_EQ(data.flags & 0x03, 0x03u);
        EXPECT_EQ(data.totalLength, data.bytes.size());
    }
    rdp_core_disconnect(core);
}

// The client's picture of the desktop from the raw bitmap updates, pixels kept as they come
// (5-6-5 at 16 bits, 0xRRGGBB at 32).
struct RdpXorgFrame {
    uint32_t depth = 32;
    std::vector<uint32_t> pixels =
        std::vector<uint32_t>(size_t(XrdpSessionServer::kPictureWidth) * XrdpSessionServer::kPictureHeight, 0xFFFFFFFF);
    int badRectangles = 0;

    void apply(const rdpBitmapData& r)
    {
        const uint32_t bytesPerPixel = (r.bitsPerPixel + 7) / 8;
        const uint32_t rowBytes = (r.width * bytesPerPixel + 3) & ~3u;
        if (r.compressed || r.bitsPerPixel != depth || r.bitmapLength < rowBytes * r.height) {
            ++badRectangles;
            return;
        }
        for (uint32_t row = 0; row < r.height && r.destTop + row <= r.destBottom; ++row) {
            const uint8_t* source = r.bitmapDataStream + size_t(r.height - 1 - row) * rowBytes;
            const uint32_t y = r.destTop + row;
            for (uint32_t column = 0; column < r.width && r.destLeft + column <= r.destRight; ++column) {
                const uint32_t x = r.destLeft + column;
                if (x >= uint32_t(XrdpSessionServer::kPictureWidth) || y >= uint32_t(XrdpSessionServer::kPictureHeight))
                    continue;
                const uint8_t* p = source + size_t(column) * bytesPerPixel;
                pixels[size_t(y) * XrdpSessionServer::kPictureWidth + x] =
                    depth == 32 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]) : (uint32_t(p[1]) << 8 | p[0]);
            }
        }
    }

    long differences(const halvane::test::RGBImage& truth) const
    {
        if (truth.width != XrdpSessionServer::kPictureWidth || truth.height != XrdpSessionServer::kPictureHeight) return -1;
        long count = 0;
        for (int y = 0; y < XrdpSessionServer::kPictureHeight; ++y)
            for (int x = 0; x < XrdpSessionServer::kPictureWidth; ++x) {
                const uint32_t rgb = truth.at(x, y);
                const uint32_t key = depth == 32 ? rgb
                                                 : ((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F);
                count += pixels[size_t(y) * XrdpSessionServer::kPictureWidth + x] != key;
            }
        return count;
    }
};

TEST_F(RdpXorgSessionTest, TheBitmapUpdatesEqualTheSessionsDisplay)
{
    struct Case {
        const char* security;
        const char* fastPath;
        uint32_t depth;
    } cases[] = {{"tls", "both", 32}, {"tls", "both", 16}, {"tls", "input", 32}, {"rdp", "input", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.security << ", fast path " << c.fastPath << ", " << c.depth << " bits");
        TearDown();
        SetUp();
        const bool tls = std::string(c.security) == "tls";
        settings->allowRdpSecurity = !tls;
        settings->allowTlsSecurity = tls;
        settings->colorDepth = c.depth;
        RdpXorgFrame frame;
        frame.depth = c.depth;
        int open = 0, misplaced = 0;
        core->update->onPaintBegin.add([&] { ++open; });
        core->update->onPaintEnd.add([&] { --open; });
        core->update->onBitmapUpdate.add([&](const rdpBitmapUpdate& u) {
            if (open != 1) ++misplaced;
            for (uint32_t i = 0; i < u.numberRectangles; ++i)
                frame.apply(u.rectangles[i]);
        });
        server = std::make_unique<XrdpSessionServer>();
        ASSERT_NO_FATAL_FAILURE(startSession(std::string("security_layer=") + c.security + "\ncrypt_level=high\n" +
                                                 "bitmap_compression=false\nuse_fastpath=" + c.fastPath,
                                             server->picturesScript()));
        EXPECT_EQ(settings->fastPathOutputOn, std::string(c.fastPath) == "both");
        for (int picture = 1; picture <= 2; ++picture) {
            SCOPED_TRACE(picture);
            if (picture == 2) server->showSecondPicture();
            const std::string shown = "shown " + std::to_string(picture);
            ASSERT_TRUE(pumpUntil([&] { return server->daemon().readFile("session.log").find(shown) != std::string::npos; }))
                << server->report();
            const halvane::test::RGBImage truth = server->screenshot();
            EXPECT_TRUE(pumpUntil([&] { return frame.differences(truth) == 0; })) << frame.differences(truth) << " pixels differ";
        }
        EXPECT_EQ(misplaced, 0);
        EXPECT_EQ(frame.badRectangles, 0);
        rdp_core_disconnect(core);
        server.reset();
    }
}

} // namespace
