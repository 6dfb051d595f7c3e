// The gateway's packets over socketpairs, byte by byte as the gateway would send them: the set-up
// packets in and out of their order, too short, with a status set or a length out of bounds; the
// data phase's bounds and a gateway that goes away inside a packet; and the chunks written.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpCore.h"
#include "RDP/gateway/GatewayChannelsForTests.h"
#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdg::ChannelPair;

std::string le16(uint16_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(uint16_t(v)) + le16(uint16_t(v >> 16));
}

// The length field counts the 8 header bytes as well as the body.
std::string gatewayPacket(uint16_t type, const std::string& body)
{
    return le16(type) + le16(0) + le32(uint32_t(8 + body.size())) + body;
}

// Data carries a 16-bit length of its own inside the packet: "ok" makes 8 + 2 + 2 = 12 bytes, with
// 12 in the header and 2 before the text.
std::string dataPacket(const std::string& data)
{
    return gatewayPacket(0x0A, le16(uint16_t(data.size())) + data);
}

// The chunk a packet goes out in.
std::string chunked(const std::string& packet)
{
    char size[16];
    // The chunk size is in hexadecimal and covers the packet alone, so a 14-byte packet starts
    // with "E".
    std::snprintf(size, sizeof size, "%X\r\n", unsigned(packet.size()));
    return size + packet + "\r\n";
}

// Puts the test in the gateway's place: what it sends on the out pair is read by the tunnel, and
// what the tunnel writes is received from the in pair.
class RdgPacketTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        // The settings hold C strings from malloc, so the old one is freed and the new one comes
        // from strdup.
        std::free(settings->serverHost);
        settings->serverHost = strdup("rdp.test");
        settings->port = 3389;
        out = std::make_unique<ChannelPair>();
        in = std::make_unique<ChannelPair>();
        rdg = rdg_create(core->transport);
        ASSERT_TRUE(rdg);
        rdg_use_channels(rdg.get(), out->input.get(), in->output.get());
    }
    void TearDown() override
    {
        // The tunnel uses the streams of both pairs, so it goes before them.
        rdg = nullptr;
        out = nullptr;
        in = nullptr;
        RdpConnectionTest::TearDown();
    }

    bool process(const std::string& packet)
    {
        // The stream takes a pointer to writable bytes, so it works on a copy that lives until the
        // dispatch returns.
        std::string bytes = packet;
        wStream s;
        s.initWithBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), false);
        return rdg_process_setup_packet(rdg.get(), &s);
    }

    // Everything the gateway sends, then its end; the reads until the tunnel fails.
    std::string readUntilFailure(int64_t* lastResult)
    {
        std::string delivered;
        // Bounds the rounds, so that a tunnel that never fails cannot hang the test.
        for (int round = 0; round < 1000; ++round) {
            uint8_t buffer[4096];
            *lastResult = rdg_read_tunnel(rdg.get(), buffer, sizeof buffer);
            if (*lastResult < 0) break;
            delivered.append(reinterpret_cast<char*>(buffer), size_t(*lastResult));
            // If the wait fails after an empty read, the last result stays 0, and a caller that
            // expects -1 notices.
            if (*lastResult == 0 && rdg_wait_tunnel(rdg.get(), 5.0) != 0) break;
        }
        return delivered;
    }

    std::unique_ptr<ChannelPair> out;
    std::unique_ptr<ChannelPair> in;
    YSmartPtr<rdpRdg> rdg;
};

TEST_F(RdgPacketTest, SetupPacketsOutOfOrderShortOrCarryingDataAreRefused)
{
    // The shortest answers that are accepted: 8 + 4 = 12 bytes here, and 8 + 2 + 4 = 14 for the
    // tunnel response. The cases cut one byte off each to test the bound.
    const std::string handshake12 = gatewayPacket(0x02, le32(0));
    const std::string tunnel14 = gatewayPacket(0x05, le16(1) + le32(0));
    struct Case {
        const char* name;
        int32_t state;
        std::string packet;
        bool accepted;
        int32_t stateAfter;
    } cases[] = {
        {"a 12-byte handshake response", kRdgHandshakeSent, handshake12, true, kRdgTunnelCreateSent},
        {"a handshake response after the tunnel create", kRdgTunnelCreateSent, handshake12, false, kRdgTunnelCreateSent},
        {"a handshake response of 11 bytes", kRdgHandshakeSent, handshake12.substr(0, 11), false, kRdgHandshakeSent},
        {"a tunnel response of 14 bytes", kRdgTunnelCreateSent, tunnel14, true, kRdgTunnelAuthorizeSent},
        {"a tunnel response of 13 bytes", kRdgTunnelCreateSent, tunnel14.substr(0, 13), false, kRdgTunnelCreateSent},
        {"a channel response before the authorisation", kRdgTunnelAuthorizeSent, gatewayPacket(0x09, le32(0)), false,
         kRdgTunnelAuthorizeSent},
        {"a data packet", kRdgHandshakeSent, dataPacket("x"), false, kRdgHandshakeSent},
        {"a packet of one byte", kRdgHandshakeSent, "\x02", false, kRdgHandshakeSent},
        {"a service message", kRdgHandshakeSent, gatewayPacket(0x0B, "hello"), true, kRdgHandshakeSent},
        {"a channel response", kRdgChannelCreateSent, gatewayPacket(0x09, le32(0)), true, kRdgOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set by hand, so a case can start at its step without going through the
        // earlier ones.
        rdg->state = c.state;
        LogCapture logs;
        EXPECT_EQ(process(c.packet), c.accepted);
        EXPECT_EQ(rdg->state, c.stateAfter);
        EXPECT_FALSE(logs.contains("rdg", kYLogLevelDebug, "server ver ")) << "no version in 12 bytes";
    }
    // A packet refused for its order or length leaves no last error; that is for a status from the
    // gateway.
    EXPECT_EQ(rdp_instance_get_last_error(instance.get()), 0);
}

TEST_F(RdgPacketTest, TheNextSetupPacketGoesOutAsOneChunk)
{
    std::free(settings->clientComputerName);
    settings->clientComputerName = strdup("HOST");
    rdg->state = kRdgTunnelCreateSent;
    // Two bytes more than the 14 required follow the status, and the answer is still accepted.
    ASSERT_TRUE(process(gatewayPacket(0x05, le16(1) + le32(0) + le16(0))));
    // The explicit length is needed because the text contains zero bytes, at which a plain C
    // string would end. The name's 8 bytes have no terminator.
    EXPECT_EQ(in->received(), chunked(gatewayPacket(0x06, le16(0) + le16(8) + std::string("H\0O\0S\0T\0", 8))));
    ASSERT_TRUE(process(gatewayPacket(0x07, le32(0))));
    // Nine UTF-16 units with the terminator, so 18 bytes, and the length field below must count
    // all of them.
    const std::string host("r\0d\0p\0.\0t\0e\0s\0t\0\0\0", 18);
    EXPECT_EQ(in->received(), chunked(gatewayPacket(0x08, std::string("\x01\x00", 2) + le16(3389) + le16(3) +
                                                            le16(uint16_t(host.size())) + host)));
}

TEST_F(RdgPacketTest, AStatusInAnAnswerEndsTheSetupAsTheLastError)
{
    struct Case {
        int32_t state;
        std::string packet;
        int32_t lastError;
    } cases[] = {
        {kRdgHandshakeSent, gatewayPacket(0x02, le32(0x800759DA) + "\x01\x00"), -3032},
        {kRdgTunnelCreateSent, gatewayPacket(0x05, le16(1) + le32(0x800759DB)), -3033},
        {kRdgTunnelAuthorizeSent, gatewayPacket(0x07, le32(0x800759DD)), -3035},
        {kRdgChannelCreateSent, gatewayPacket(0x09, le32(0x800759D8)), -3036},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastError);
        // Cleared so that each code comes from its own case and not from the one before.
        core->result.lastResult = 0;
        rdg->state = c.state;
        EXPECT_FALSE(process(c.packet));
        // The state stays put, since only an accepted status leads to the next request.
        EXPECT_EQ(rdg->state, c.state);
        EXPECT_EQ(rdp_instance_get_last_error(instance.get()), c.lastError);
        EXPECT_EQ(in->received(50), "") << "nothing answers a refusal";
    }
}

TEST_F(RdgPacketTest, ASetupLengthOutOfBoundsOrAGatewayGoneEndsTheSetup)
{
    struct Case {
        const char* name;
        std::string sent;
        const char* logged;
    } cases[] = {
        {"a length of 2^31", le16(0x02) + le16(0) + le32(0x80000000u), "packet length 2147483648 refused"},
        {"a length below the header", le16(0x02) + le16(0) + le32(7), "packet length 7 refused"},
        {"the end inside a header", le16(0x02) + le16(0), "null packet, error!"},
        {"the end inside a packet", le16(0x02) + le16(0) + le32(20) + "1234", "null packet, error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Set to an open layer first, so that kRdpLayerClosed afterwards is the work of the failed
        // set-up.
        core->transport->layer = kRdpLayerGateway;
        rdg->state = kRdgInAuthorized;
        out->send(c.sent);
        // What was sent can still be read after the close, so the tunnel meets the bytes first and
        // then the end.
        out->closePeer();
        LogCapture logs;
        // The result must be -1 and not -2: the failure is found in the bytes or the closed
        // channel, not by waiting out the 5 seconds.
        EXPECT_EQ(rdg_run_setup(rdg.get(), 5.0), -1);
        EXPECT_TRUE(logs.contains("rdg", kYLogLevelDebug, c.logged));
        EXPECT_EQ(core->transport->layer, kRdpLayerClosed);
        // The handshake request went out before the answer was read, and nothing follows it.
        EXPECT_EQ(in->received(), chunked(gatewayPacket(0x01, std::string("\x01\x00\x00\x00\x00\x00", 6))));
    }
}

TEST_F(RdgPacketTest, DataPhaseBoundsAndAGatewayGoneInsideAPacket)
{
    // The control packet's length leaves 65536 bytes after the header, one more than the reader's
    // 16-bit remaining count can hold. In the data case the length 15 is 8 + 2 + 5, but only "abc"
    // comes: those three bytes are delivered before the failure.
    struct Case {
        const char* name;
        std::string sent;
        std::string delivered;
    } cases[] = {
        {"a control payload above 65535 bytes", le16(0x0B) + le16(0) + le32(8 + 65536) + "x", ""},
        {"the end inside a header", dataPacket("ok") + le16(0x0A) + le16(0), "ok"},
        {"the end inside the data", dataPacket("ok") + le16(0x0A) + le16(0) + le32(15) + le16(5) + "abc", "okabc"},
        {"the end inside a control payload", gatewayPacket(0x0B, "message").substr(0, 10), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        out->send(c.sent);
        out->closePeer();
        int64_t last = 0;
        EXPECT_EQ(readUntilFailure(&last), c.delivered);
        EXPECT_EQ(last, -1);
    }
}

TEST_F(RdgPacketTest, WritesGoOutAsDataPacketsOfAtMost65535Bytes)
{
    // With no bytes the pointer may be null.
    EXPECT_EQ(rdg_write_tunnel(rdg.get(), nullptr, 0), 0);
    EXPECT_EQ(in->received(50), "") << "nothing for no bytes";
    // Seven bytes over the limit, so the write has to be split into packets of 65535 and 7 bytes.
    const std::string bytes(65535 + 7, 'r');
    ASSERT_EQ(rdg_write_tunnel(rdg.get(), reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size())),
              int64_t(bytes.size()));
    std::string got;
    // The framing adds 35 bytes: 19 around the first packet, whose chunk size 10009 has five
    // digits, and 16 around the second. That is below 40, so the loop goes on until nothing more
    // arrives, and surplus bytes would show in the comparison.
    while (got.size() < bytes.size() + 40) {
        const std::string more = in->received();
        if (more.empty()) break;
        got += more;
    }
    EXPECT_EQ(got, chunked(dataPacket(bytes.substr(0, 65535))) + chunked(dataPacket(bytes.substr(65535))));
    // With the peer gone, even a single byte must be reported as a failed write.
    in->closePeer();
    EXPECT_EQ(rdg_write_tunnel(rdg.get(), reinterpret_cast<const uint8_t*>("x"), 1), -1);
}

} // namespace
