// A VNC server and an RDP server relayed through the cloud hub as entries of the cloud reach
// them: the cloud road's HVP client (the real one, made by the connector over the hub streams)
// says hello asking for encryption and relays the entry's port, in place for VNC, over virtual
// sockets for RDP (a tunnel-mode hub cannot open further connections). The fake cloud service answers
// "clientconnect" with the fake hub, which pairs the connector with the answering side (this
// system's hub connection, relaying to the HVP agent) and keeps what the tunnel carries; the
// agent, given the service's stream key, agrees to encrypt and pipes the relay to x11vnc or
// xrdp. Over the relay the test speaks to the server itself: for VNC a full screen in raw pixels
// and a clipboard text, for RDP the connection request with the user's name in its cookie and
// the server's confirm. With the key none of those bytes crosses the hub readable; without one
// they all do, as before.

#include "Engine/Connectors/CloudTestSupport.h"
#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Hub/HubTestSupport.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/ServerList/RFBServerSettings.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace cloud = halvane::test::cloud;
namespace hub = halvane::test::hub;

constexpr const char* kRelayToken = "vnc-pair-token";
constexpr const char* kRelayKey = "00112233445566778899aabbccddeeff";
constexpr const char* kRelayClipboard = "amber lanterns over the quay";
constexpr const char* kRelayUser = "amber-lanterns-over-the-quay";

// The agent: hello (version 1.3, then the varint framing), with the key the encryption request
// agreed to, then the relay request accepted and piped to the server: in place, or over the
// virtual dispatcher whose channel zero carries the request.
std::string relayAgentScript(bool encrypted, bool virtualSockets, int port)
{
    std::string steps = R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},{"framing":"varint"},)";
    if (encrypted)
        steps += R"({"await_frame":6},{"frame":7,"fields":{"result":0,"flag":0}},{"encrypt":")" + std::string(kRelayKey) + "\"},";
    if (virtualSockets)
        steps += R"({"await_frame":8},{"frame":9,"fields":{"result":0}},)"
                 R"({"virtual_dispatcher":{"replies":[[3,{"result":0,"encrypted":0}]],"pipe":)" + std::to_string(port) + "}}";
    else
        steps += R"({"await_frame":2},{"decode":2},{"frame":3,"fields":{"result":0,"encrypted":0}},{"pipe":)" +
                 std::to_string(port) + "}";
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

// An RDP client's first message over the relayed streams: the X.224 connection request with
// the user's name in its cookie, asking for TLS and network-level authentication. The server's
// connection confirm whole, or "" with the reason in *error.
std::string relayRDPConfirm(YInputStream* in, YOutputStream* out, std::string* error)
{
    const std::string cookie = std::string("Cookie: mstshash=") + kRelayUser + "\r\n";
    const std::string negotiation("\x01\x00\x08\x00\x03\x00\x00\x00", 8);
    const std::string x224 = std::string(1, char(6 + cookie.size() + negotiation.size())) + std::string("\xe0\x00\x00\x00\x00\x00", 6) +
                             cookie + negotiation;
    const size_t length = 4 + x224.size();
    const std::string request = std::string{'\x03', '\x00', char(length >> 8), char(length & 0xFF)} + x224;
    if (out->write(request.data(), request.size()) < 0) return *error = "the request was not sent", "";
    in->setTimeout(hub::kHubBound);
    std::string confirm(4, '\0');
    uint64_t got = 0;
    if (in->readFully(confirm.data(), 4, &got) < 0 || confirm[0] != '\x03') return *error = "no TPKT header", "";
    const size_t total = size_t(uint8_t(confirm[2])) << 8 | uint8_t(confirm[3]);
    if (total < 7) return *error = "a TPKT too short", "";
    confirm.resize(total);
    if (in->readFully(confirm.data() + 4, total - 4, &got) < 0) return *error = "a confirm cut short", "";
    if (uint8_t(confirm[5]) != 0xD0) return *error = "no connection confirm", "";
    return confirm;
}

struct RelayCase {
    const char* name;
    const char* answer;
    bool encrypted;
};

// The cloud service, the hub, the agent and the answering side for one relay to the port; run()
// takes the connector's cloud road, the hello and the relay as a session's thread runs them,
// while this thread serves the main loop, and then talks to the server over the relay.
struct CloudRelay {
    using Talk = std::function<std::string(YInputStream*, YOutputStream*, std::string*)>;

    CloudRelay(const RelayCase& c, bool virtualSockets, int port) : port(port), virtualSockets(virtualSockets)
    {
        if (!service.failure().empty() || !hub::startFakeHub(relay, {"--tcp", "1", "--pair", "--capture"}).empty()) return;
        const std::vector<std::string> entries = {"tcp://127.0.0.1:" + std::to_string(hub::hubPorts(relay, "tcp_ports").at(0))};
        service.service().script(cloud::clientConnectScript(entries, kRelayToken, {}, c.answer));
        agent.writeFile("scenario.json", relayAgentScript(c.encrypted, virtualSockets, port));
        if (!agent.start({"/usr/bin/python3", halvane::test::sourcePath("Tests/HVPAgent/hvp_agent.py").string(), "scenario.json"}, 0)
                 .empty())
            return;
        answering = YMake<hub::HubAnsweringSide>(hub::hubTunnels(entries).get(), agent.port(), kRelayToken);
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
            YStr(virtualSockets ? "connectionTypeRDP" : "connectionTypeVNC").get(), YStr("entry").get(), YStr("agent.example.test").get());
        entry->setAgentKind(YStr("agent.useCloud"));
        entry->setAgentMachineUID(YStr("agent-uid"));
        connector = HVRemoteConnector::create(entry.get(), nullptr, nullptr, 0);
    }
    ~CloudRelay()
    {
        if (connector) connector->cancel();
        if (answering) answering->stop();
    }
    bool ready() const { return connector != nullptr; }

    // What the server answered; "" with the step that failed in *error.
    std::string run(const Talk& talk, std::string* error)
    {
        std::atomic<bool> done{false};
        std::string answer;
        std::thread session([&] {
            YResult result = connector->connectViaCloud();
            YSmartPtr<YObject> client = result == 0 ? connector->cloudTunnelClient() : nullptr;
            MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
            YSmartPtr<YInputStream> in;
            YSmartPtr<YOutputStream> out;
            if (result < 0 || !tunnel) *error = "cloud connect " + std::to_string(result);
            else if ((result = tunnel->handshake(true)) < 0) *error = "hello " + std::to_string(result);
            else if ((result = tunnel->startRelay(uint16_t(port), !virtualSockets, &in, &out)) < 0) *error = "relay " + std::to_string(result);
            else answer = talk(in.get(), out.get(), error);
            done = true;
        });
        if (!halvane::test::pumpUntil([&] { return done.load(); }, hub::kHubBound * 3)) {
            *error = "no end";
            connector->cancel();
        }
        session.join();
        return answer;
    }

    // What the tunnel carried both ways, and the server's bytes among what the agent sent in the
    // clear (from the first of `start` on) with the bytes it sent before them.
    std::string tunnel() const { return relay.readFile("tunnel.bin"); }
    bool serverBytes(const std::string& start, std::string* server, std::string* before) const
    {
        const std::string plain = agent.readFile("plain_out.bin");
        const size_t at = plain.find(start);
        if (at == std::string::npos) return false;
        *server = plain.substr(at);
        *before = plain.substr(0, at);
        return true;
    }
    bool encryptionAsked() const { return agent.readFile("agent.log").find(R"("type": 6})") != std::string::npos; }

    int port;
    bool virtualSockets;
    halvane::test::conninfo::SignedInCloud service;
    halvane::test::TestDaemon relay{"fake-hub"}, agent{"hvp-relay-agent"};
    YSmartPtr<hub::HubAnsweringSide> answering;
    YSmartPtr<HVRemoteConnector> connector;
};

class HVPClientImplCloudRelay : public testing::TestWithParam<RelayCase> {};

TEST_P(HVPClientImplCloudRelay, AVNCServerInPlace)
{
    const RelayCase& c = GetParam();
    for (const std::string& tool : halvane::test::VNCTestDisplay::missingTools(halvane::test::VNCTestDisplay::Server::X11vnc))
        HALVANE_REQUIRE_TOOL(tool);
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::VNCTestDisplay display;
    ASSERT_TRUE(display.start({}) && display.drawPattern(2)) << display.error();
    CloudRelay road(c, false, display.port());
    ASSERT_TRUE(road.ready()) << road.service.failure() << road.relay.output() << road.agent.output();
    std::string failure;
    const std::string screen = road.run(relayVNCScreen, &failure);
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
    EXPECT_TRUE(road.agent.waitForText("agent.log", R"("port": )" + std::to_string(display.port())));
    EXPECT_TRUE(road.agent.waitForText("plain_in.bin", kRelayClipboard));
    EXPECT_EQ(road.encryptionAsked(), c.encrypted) << "encryption asked for only with a key";

    const std::string tunnel = road.tunnel();
    std::string server, before;
    ASSERT_TRUE(road.serverBytes("RFB 003.008\n", &server, &before));
    EXPECT_EQ(tunnel.find(kRelayClipboard) != std::string::npos, !c.encrypted);
    EXPECT_EQ(tunnel.find("RFB 003.008") != std::string::npos, !c.encrypted);
    const size_t shared = hub::hubSharedRuns(server, tunnel, before);
    if (c.encrypted) EXPECT_EQ(shared, 0u);
    else EXPECT_GT(shared, hub::hubInformativeRuns(server) / 2) << "the clear relay is what the hub carries";
    road.answering->stop();
    EXPECT_TRUE(road.answering->failures().empty());
}

TEST_P(HVPClientImplCloudRelay, AnRDPServerOverVirtualSockets)
{
    const RelayCase& c = GetParam();
    HALVANE_REQUIRE_TOOL("xrdp");
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_PKI();
    halvane::test::XrdpServer xrdp;
    ASSERT_EQ(xrdp.start(), "");
    CloudRelay road(c, true, xrdp.port());
    ASSERT_TRUE(road.ready()) << road.service.failure() << road.relay.output() << road.agent.output();
    std::string failure;
    const std::string confirm = road.run(relayRDPConfirm, &failure);
    ASSERT_EQ(failure, "");
    // The agent read the request, so it deciphered with the key.
    EXPECT_TRUE(road.agent.waitForText("plain_in.bin", kRelayUser));
    EXPECT_EQ(road.encryptionAsked(), c.encrypted) << "encryption asked for only with a key";

    const std::string tunnel = road.tunnel();
    EXPECT_EQ(tunnel.find(kRelayUser) != std::string::npos, !c.encrypted);
    std::string server, before;
    ASSERT_TRUE(road.serverBytes(confirm, &server, &before));
    EXPECT_EQ(hub::hubSharedRuns(confirm, tunnel, before) > 0, !c.encrypted);
    road.answering->stop();
    EXPECT_TRUE(road.answering->failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HVPClientImplCloudRelay,
    testing::Values(RelayCase{"WithTheStreamKey", R"("crypt":"aes128_cbc","cryptkey":{"data":"00112233445566778899aabbccddeeff"})", true},
                    RelayCase{"WithoutAKey", R"("crypt":"aes128_cbc")", false}),
    [](const testing::TestParamInfo<RelayCase>& info) { return std::string(info.param.name); });

} // namespace
