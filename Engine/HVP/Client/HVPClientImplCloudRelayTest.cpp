// A VNC server relayed through the cloud hub as a VNC entry of the cloud reaches it: the cloud
// road's HVP client (the real one, made by the connector over the hub streams) says hello asking
// for encryption and relays the entry's port in place. The fake cloud service answers
// "clientconnect" with the fake hub, which pairs the connector with the answering side (this
// system's hub connection, relaying to the HVP agent) and keeps what the tunnel carries; the
// agent, given the service's stream key, agrees to encrypt and pipes the relay to x11vnc. Over
// the relay the test speaks VNC itself: a full screen in raw pixels and a clipboard text. With
// the key none of those bytes crosses the hub readable; without one they all do, as before.

#include "Engine/RemoteConnection/CloudTestSupport.h"
#include "Engine/RemoteConnection/ConnInfoTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnector.h"
#include "Engine/RemoteConnection/HubTestSupport.h"
#include "Engine/RemoteConnection/MHVCloudTunnelClient.h"
#include "Engine/ServerList/RFBServerSettings.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;

constexpr const char* kRelayToken = "vnc-pair-token";
constexpr const char* kRelayKey = "00112233445566778899aabbccddeeff";
constexpr const char* kRelayClipboard = "amber lanterns over the quay";

// The agent: hello (version 1.3, then the varint framing), with the key the encryption request
// agreed to, then the relay request accepted and piped to the VNC server.
std::string relayAgentScript(bool encrypted, int vncPort)
{
    std::string steps = R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},{"framing":"varint"},)";
    if (encrypted)
        steps += R"({"await_frame":6},{"frame":7,"fields":{"result":0,"flag":0}},{"encrypt":")" + std::string(kRelayKey) + "\"},";
    steps += R"({"await_frame":2},{"decode":2},{"frame":3,"fields":{"result":0,"encrypted":0}},{"pipe":)" +
             std::to_string(vncPort) + "}";
    return "{\"steps\":[" + steps + "]}";
}

// VNC over the relayed streams, as a viewer speaks it: version 3.8, no security, a shared
// session, 32-bit pixels (blue, green, red, unused), raw only, the clipboard text, then one full
// update. The screen's pixels row by row, or "" with the reason in *error.
std::string relayVNCScreen(YInputStream* in, YOutputStream* out, std::string* error)
{
    in->setTimeout(hub::kHubBound);
    auto read = [&](size_t count) {
        std::string bytes(count, '\0');
        uint64_t got = 0;
        if (count && in->readFully(bytes.data(), count, &got) < 0) bytes.clear();
        return bytes;
    };
    auto write = [&](const std::string& bytes) { return out->write(bytes.data(), bytes.size()) >= 0; };
    auto u16 = [](const std::string& b, size_t at) { return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); };
    auto be16 = [](unsigned v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; };
    if (read(12) != "RFB 003.008\n" || !write("RFB 003.008\n")) return *error = "no version 3.8", "";
    const std::string count = read(1);
    const std::string types = count.empty() ? "" : read(uint8_t(count[0]));
    if (types.find('\x01') == std::string::npos || !write("\x01") || read(4) != std::string(4, '\0'))
        return *error = "no security type None", "";
    const std::string init = write("\x01") ? read(24) : "";
    if (init.size() != 24) return *error = "no server init", "";
    const unsigned width = u16(init, 0), height = u16(init, 2), bytesPerPixel = 4;
    const uint32_t nameLength = uint32_t(uint8_t(init[20])) << 24 | uint8_t(init[21]) << 16 | uint8_t(init[22]) << 8 | uint8_t(init[23]);
    read(nameLength);
    // 32 bits, depth 24, little-endian, true colour, each channel up to 255, red at 16, green at 8.
    const std::string format = std::string("\x00\x00\x00\x00\x20\x18\x00\x01", 8) + be16(255) + be16(255) + be16(255) +
                               std::string("\x10\x08\x00\x00\x00\x00", 6);
    const std::string encodings = std::string("\x02\x00", 2) + be16(1) + be32(0);
    const std::string cut = std::string("\x06\x00\x00\x00", 4) + be32(uint32_t(std::string(kRelayClipboard).size())) + kRelayClipboard;
    const std::string request = std::string("\x03\x00", 2) + be16(0) + be16(0) + be16(width) + be16(height);
    if (!write(format + encodings + cut + request)) return *error = "the requests were not sent", "";
    std::string pixels(size_t(width) * height * bytesPerPixel, '\0');
    for (size_t covered = 0; covered < pixels.size();) {
        const std::string type = read(1);
        if (type == "\x02") continue;  // a bell
        if (type == "\x03") {         // the server's clipboard (pad, length, text)
            const std::string length = read(7);
            if (length.size() != 7) return *error = "a server clipboard cut short", "";
            read(size_t(uint8_t(length[3])) << 24 | uint8_t(length[4]) << 16 | uint8_t(length[5]) << 8 | uint8_t(length[6]));
            continue;
        }
        const std::string header = type + read(3);
        if (header.size() != 4 || header[0] != 0) return *error = "no framebuffer update", "";
        for (unsigned rect = u16(header, 2); rect > 0; --rect) {
            const std::string place = read(12);
            if (place.size() != 12 || place.substr(8) != std::string(4, '\0')) return *error = "a rectangle not in raw pixels", "";
            const unsigned x = u16(place, 0), y = u16(place, 2), w = u16(place, 4), h = u16(place, 6);
            if (x + w > width || y + h > height) return *error = "a rectangle off the screen", "";
            const std::string bytes = read(size_t(w) * h * bytesPerPixel);
            if (bytes.size() != size_t(w) * h * bytesPerPixel) return *error = "a rectangle cut short", "";
            for (unsigned row = 0; row < h; ++row)
                pixels.replace((size_t(y + row) * width + x) * bytesPerPixel, size_t(w) * bytesPerPixel,
                               bytes, size_t(row) * w * bytesPerPixel, size_t(w) * bytesPerPixel);
            covered += bytes.size();
        }
    }
    return pixels;
}

struct RelayCase {
    const char* name;
    const char* answer;
    bool encrypted;
};

class HVPClientImplCloudRelay : public testing::TestWithParam<RelayCase> {};

TEST_P(HVPClientImplCloudRelay, AVNCServerRelayedThroughTheHubIsEnciphered)
{
    const RelayCase& c = GetParam();
    for (const std::string& tool : halvane::test::VNCTestDisplay::missingTools(halvane::test::VNCTestDisplay::Server::X11vnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::VNCTestDisplay display;
    ASSERT_TRUE(display.start({}) && display.drawPattern(2)) << display.error();
    halvane::test::conninfo::SignedInCloud service;
    ASSERT_EQ(service.failure(), "");
    halvane::test::TestDaemon relay("fake-hub"), agent("hvp-relay-agent");
    ASSERT_EQ(hub::startFakeHub(relay, {"--tcp", "1", "--pair", "--capture"}), "");
    const std::vector<std::string> entries = {"tcp://127.0.0.1:" + std::to_string(hub::hubPorts(relay, "tcp_ports").at(0))};
    service.service().script(cloud::clientConnectScript(entries, kRelayToken, {}, c.answer));
    agent.writeFile("scenario.json", relayAgentScript(c.encrypted, display.port()));
    ASSERT_EQ(agent.start({"/usr/bin/python3", halvane::test::sourcePath("Tests/HVPAgent/hvp_agent.py").string(), "scenario.json"}, 0), "");
    YSmartPtr<hub::HubAnsweringSide> answering =
        YMake<hub::HubAnsweringSide>(hub::hubTunnels(entries).get(), agent.port(), kRelayToken);

    YSmartPtr<RFBServerSettings> entry =
        RFBServerSettings::settingsWithType(YStr("connectionTypeVNC").get(), YStr("entry").get(), YStr("agent.example.test").get());
    entry->setAgentKind(YStr("agent.useCloud"));
    entry->setAgentMachineUID(YStr("agent-uid"));
    entry->setPort(display.port());
    YSmartPtr<HVRemoteConnector> connector = HVRemoteConnector::create(entry.get(), nullptr, nullptr, 0);
    // The connector's cloud road, the hello and the relay as a VNC session's thread runs them,
    // while this thread serves the main loop.
    std::atomic<bool> done{false};
    YResult connected = 1, hello = 1, relayed = 1;
    std::string screen, failure;
    std::thread session([&] {
        connected = connector->connectViaCloud();
        YSmartPtr<YObject> client = connected == 0 ? connector->cloudTunnelClient() : nullptr;
        MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
        YSmartPtr<YInputStream> in;
        YSmartPtr<YOutputStream> out;
        if (tunnel && (hello = tunnel->handshake(true)) == 0 &&
            (relayed = tunnel->startRelay(uint16_t(display.port()), true, &in, &out)) == 0)
            screen = relayVNCScreen(in.get(), out.get(), &failure);
        done = true;
    });
    const bool finished = halvane::test::pumpUntil([&] { return done.load(); }, hub::kHubBound * 3);
    if (!finished) connector->cancel();
    session.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(connected, 0);
    ASSERT_EQ(hello, 0);
    ASSERT_EQ(relayed, 0);
    ASSERT_EQ(failure, "");
    // The screen as the X server has it.
    const halvane::test::RGBImage shown = display.screenshot();
    ASSERT_EQ(shown.width * shown.height * 4, int64_t(screen.size()));
    int64_t differing = 0;
    for (int64_t i = 0; i < shown.width * shown.height; ++i) {
        const uint8_t* pixel = reinterpret_cast<const uint8_t*>(screen.data()) + i * 4;
        differing += shown.at(i % shown.width, i / shown.width) != (uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0]);
    }
    EXPECT_EQ(differing, 0);
    // The agent read the relay request and the clipboard text, so it deciphered with the key.
    EXPECT_TRUE(agent.waitForText("agent.log", R"("port": )" + std::to_string(display.port())));
    EXPECT_TRUE(agent.waitForText("plain_in.bin", kRelayClipboard));
    EXPECT_EQ(agent.readFile("agent.log").find(R"("type": 6})") != std::string::npos, c.encrypted)
        << "encryption asked for only with a key";

    // What crossed the hub: every byte of the tunnel both ways.
    const std::string tunnel = relay.readFile("tunnel.bin");
    const std::string plainOut = agent.readFile("plain_out.bin");
    const size_t server = plainOut.find("RFB 003.008\n");
    ASSERT_NE(server, std::string::npos);
    const std::string fromServer = plainOut.substr(server), clear = plainOut.substr(0, server);
    EXPECT_EQ(tunnel.find(kRelayClipboard) != std::string::npos, !c.encrypted);
    EXPECT_EQ(tunnel.find("RFB 003.008") != std::string::npos, !c.encrypted);
    const size_t shared = hub::hubSharedRuns(fromServer, tunnel, clear);
    if (c.encrypted) EXPECT_EQ(shared, 0u);
    else EXPECT_GT(shared, fromServer.size() / 2) << "the clear relay is what the hub carries";

    connector->cancel();
    answering->stop();
    EXPECT_TRUE(answering->failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HVPClientImplCloudRelay,
    testing::Values(RelayCase{"WithTheStreamKey", R"("crypt":"aes128_cbc","cryptkey":{"data":"00112233445566778899aabbccddeeff"})", true},
                    RelayCase{"WithoutAKey", R"("crypt":"aes128_cbc")", false}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

} // namespace
