// The tunnel's request stubs and the parsers of its response stubs: hand-laid responses as a
// gateway sends them are read, and every one cut short at any length is refused without reading
// past its end; the pipe's PDUs are handed out over reads smaller than they are.

#include "RDP/gateway/Tsg.h"

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/gateway/GatewayChannelsForTests.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdg::ChannelPair;

// Lays out a stub field by field, little-endian whatever the host; each call returns the object,
// so a layout reads as one chain.
class TsgBytes {
public:
    TsgBytes& u16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    TsgBytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    TsgBytes& raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    TsgBytes& pad(size_t to)
    {
        while (bytes.size() % to)
            bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// 4 zero bytes and 17 characters make 21, so the users cut it to the 20 bytes of a context handle.
const std::string kTsgTestTunnel = std::string(4, '\0') + "tunnel-context-16";

// A capabilities response with a service message (or a reauthentication, type 3) and the
// tunnel context behind it.
std::vector<uint8_t> capsResponse(uint32_t messageType, uint32_t capabilities = 0x1F)
{
    TsgBytes b;
    b.u32(0x00020000).u32(0x4350).u32(0x4350).u32(0x00020004).u32(0).u32(0).u32(0).raw(std::string(16, 'n'));
    b.u32(0x00020008).u32(0).u32(messageType).u32(1).u32(messageType).u32(0x0002000C);
    // The component starts at 68 and its fields end at 86, so the padding puts the next block at
    // 88 and the capability bits at 100.
    b.u16(0x5452).u16(0x5643).u32(0x00020010).u32(1).u16(1).u16(1).u16(0).pad(4);
    b.u32(1).u32(1).u32(1).u32(capabilities);
    if (messageType == 3) b.pad(8).raw(std::string(8, 'r'));
    else b.u32(0).u32(0).u32(4).u32(0x00020014).u32(2).u32(0).u32(2).raw(std::string("H\0i\0", 4));
    // The context is followed by 8 bytes that the parser does not read: with a message the stub is
    // 164 bytes long and its first 156 are enough.
    b.pad(4).raw(kTsgTestTunnel.substr(0, 20)).u32(7).u32(0);
    return b.bytes;
}

// The sizes at 28 and 64 are both 0 and so agree, and the flags that the parser wants are at 16.
// The last four bytes, from 68 on, are not read.
std::vector<uint8_t> authorizeResponse()
{
    TsgBytes b;
    b.u32(0x00020000).u32(0x5052).u32(0x5052).u32(0x00020004).u32(0x5152).u32(0).u32(0x00020008).u32(0);
    b.raw(std::string(32, '\0')).u32(0).u32(0);
    return b.bytes;
}

// The type stands at 20 and 28, and the parser goes by the one at 28. The character count is at 60
// and the two characters start at 64, so the text ends at 68.
std::vector<uint8_t> messagePacket(uint32_t type)
{
    TsgBytes b;
    b.u32(0x00020000).u32(0x4750).u32(0x4750).u32(0x00020004).u32(1).u32(type).u32(1).u32(type).u32(0x00020008);
    b.u32(0).u32(0).u32(4).u32(0x0002000C).u32(2).u32(0).u32(2).raw(std::string("O\0k\0", 4)).u32(0);
    return b.bytes;
}

class TsgTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        tsg = tsg_create(core->transport, settings);
        ASSERT_TRUE(tsg);
    }
    void TearDown() override
    {
        // The tunnel was made from the base fixture's transport and settings, so it is let go
        // before the base tears down.
        tsg = nullptr;
        RdpConnectionTest::TearDown();
    }
    YSmartPtr<rdpTsg> tsg;
};

TEST_F(TsgTest, ResponsesAreReadAndEveryShortenedOneIsRefused)
{
    using Parser = bool (*)(rdpTsg*, const uint8_t*, size_t);
    const struct {
        const char* name;
        Parser parse;
        std::vector<uint8_t> stub;
        size_t needed; // the shortest stub that still parses
    } cases[] = {
        {"tunnel response with a service message", tsg_read_create_tunnel_response, capsResponse(2), 0},
        {"tunnel response with a reauthentication", tsg_read_create_tunnel_response, capsResponse(3), 0},
        {"authorisation response", tsg_read_authorize_tunnel_response, authorizeResponse(), 68},
        {"consent message", tsg_read_make_tunnel_call_response, messagePacket(1), 68},
        {"reauthentication message", tsg_read_make_tunnel_call_response, messagePacket(3), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.parse(tsg.get(), c.stub.data(), c.stub.size()));
        const size_t needed = c.needed ? c.needed : c.stub.size() - 8; // the tunnel id and return value are not read
        EXPECT_TRUE(c.parse(tsg.get(), c.stub.data(), needed));
        // Together with the pass at needed, this pins the exact bound: the consent message parses
        // at 68 bytes and fails at 67.
        for (size_t length = 0; length < needed; ++length) {
            // A copy of exactly that length, so reading past it is caught.
            std::vector<uint8_t> cut(c.stub.begin(), c.stub.begin() + long(length));
            EXPECT_FALSE(c.parse(tsg.get(), cut.data(), cut.size())) << length;
        }
    }
    // 0x17 differs from the 0x1F of the earlier stubs, so the value must come from this call. The
    // length may come from another stub, because the capabilities value does not change it.
    ASSERT_TRUE(tsg_read_create_tunnel_response(tsg.get(), capsResponse(2, 0x17).data(), capsResponse(2).size()));
    EXPECT_EQ(tsg->serverCapabilities, 0x17u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tsg->tunnelContext.bytes), 20), kTsgTestTunnel.substr(0, 20));
}

TEST_F(TsgTest, RefusedResponses)
{
    std::vector<uint8_t> otherComponent = capsResponse(2);
    // The low byte of the component, which turns 0x5452 into 0x5499.
    otherComponent[68] = 0x99;
    std::vector<uint8_t> otherCapability = capsResponse(2);
    otherCapability[92] = 2;
    std::vector<uint8_t> longMessage = capsResponse(2);
    // The message's byte length, little-endian at 112: one more than the 65536 that skipMessage
    // still accepts.
    longMessage[112] = 0x01, longMessage[113] = 0x00, longMessage[114] = 0x01; // 65537
    std::vector<uint8_t> flags = authorizeResponse();
    flags[16] = flags[17] = 0;
    std::vector<uint8_t> sizes = authorizeResponse();
    sizes[28] = 4;
    // Only 8 bytes: the id at offset 4 is 0x800759DB, and the parser must recognise it without the
    // switch that would follow.
    const std::vector<uint8_t> denied{0, 0, 0, 0, 0xDB, 0x59, 0x07, 0x80};
    using Parser = bool (*)(rdpTsg*, const uint8_t*, size_t);
    const struct {
        const char* name;
        Parser parse;
        std::vector<uint8_t> stub;
        const char* logged;
    } cases[] = {
        {"another component", tsg_read_create_tunnel_response, otherComponent,
         "Unexpected ComponentId: 0x5499, Expected TS_GATEWAY_TRANSPORT"},
        {"another capability", tsg_read_create_tunnel_response, otherCapability,
         "Unexpected CapabilityType: 0x00000002, Expected TSG_CAPABILITY_TYPE_NAP"},
        {"a message of 65537 bytes", tsg_read_create_tunnel_response, longMessage, "Out of Spec Message Length 65537"},
        {"another packet", tsg_read_create_tunnel_response, authorizeResponse(), "Unexpected PacketId: 0x00005052"},
        {"response flags", tsg_read_authorize_tunnel_response, flags, "Unexpected Packet Response Flags: 0x00000000"},
        {"sizes that differ", tsg_read_authorize_tunnel_response, sizes, "Unexpected size value: 0, expected: 4"},
        {"access denied", tsg_read_authorize_tunnel_response, denied, "status: E_PROXY_NAP_ACCESSDENIED (0x800759DB)"},
        {"message type 4", tsg_read_make_tunnel_call_response, messagePacket(4),
         "TsProxyMakeTunnelCallReadResponse: unexpected message type: 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a line logged by an earlier case cannot satisfy
        // this one.
        LogCapture logs;
        EXPECT_FALSE(c.parse(tsg.get(), c.stub.data(), c.stub.size()));
        EXPECT_TRUE(logs.contains("tsg", kYLogLevelDebug, c.logged)) << c.logged;
    }
    // Of these cases only the denial records an error on the instance, so the value comes from it.
    EXPECT_EQ(rdp_instance_get_last_error(instance.get()), rdp_map_error_code(0x800759DB));
}

TEST_F(TsgTest, RequestStubs)
{
    EXPECT_EQ(tsg_create_tunnel_stub().size(), 108u);
    tsgContextHandle tunnel;
    std::memset(tunnel.bytes, 't', sizeof tunnel.bytes);
    const std::vector<uint16_t> host{'s', 'r', 'v', 0};
    const std::vector<uint8_t> channel = tsg_create_channel_stub(tunnel, host, 3389);
    // The host's closing zero counts: 4 units are 8 bytes, from 60 to the end at 68.
    ASSERT_EQ(channel.size(), 62u + 2 * 3);
    EXPECT_EQ(channel[36], 3) << "protocol id";
    // The port is little-endian: 3389 is 0x0D3D, so 0x3D stands at 38 and 0x0D at 39.
    EXPECT_EQ(channel[38] | channel[39] << 8, 3389);
    EXPECT_EQ(std::string(channel.begin() + 60, channel.end()), std::string("s\0r\0v\0\0\0", 8));
    const std::vector<uint8_t> authorize = tsg_authorize_tunnel_stub(tunnel, {'P', 'C', 0});
    EXPECT_EQ(authorize.size(), 64u + 6 + 2 + 4) << "the name padded to 4, then four zero bytes";
    EXPECT_EQ(tsg_make_tunnel_call_stub(tunnel, 2).size(), 40u);
}

// A pipe PDU larger than the reader's buffer goes out over several reads; the read that ends at
// its end releases it, and the answers of other calls are not pipe bytes.
TEST_F(TsgTest, PipePdusAreHandedOutOverSeveralReads)
{
    ChannelPair outPair, inPair;
    rdpRpcContext* rpc = tsg->rpc;
    rpc_channel_use_streams(rpc->virtualConnection->defaultOutChannel.get(), outPair.input.get(), outPair.output.get());
    rpc_channel_use_streams(rpc->virtualConnection->defaultInChannel.get(), inPair.input.get(), inPair.output.get());
    // The state is set by hand, with no handshake. Call 9 is registered as the pipe call, so that
    // fragments with that id count as pipe bytes.
    rpc->state = kRpcStateBound;
    rpc->pipeCallId = 9;
    ASSERT_TRUE(rpc_client_add_call(rpc->client, 9, kTsProxySetupReceivePipe));
    auto fragment = [](uint32_t callId, const std::string& stub) {
        TsgBytes b;
        // A 24-byte header, then the stub; the field at offset 8 holds the length of both
        // together.
        b.u16(5).u16(0x0302).u32(0x10).u16(uint16_t(24 + stub.size())).u16(0).u32(callId).u32(uint32_t(stub.size())).u32(0);
        return std::string(b.bytes.begin(), b.bytes.end()) + stub;
    };
    std::string pipe(100, '\0');
    for (size_t i = 0; i < pipe.size(); ++i)
        pipe[i] = char('A' + i % 26);
    // The fragment of call 5 goes first, so its bytes would lead the result if they were taken for
    // pipe bytes.
    outPair.send(fragment(5, "not the pipe") + fragment(9, pipe));
    std::string got;
    uint8_t buffer[30];
    // 100 bytes through a 30-byte buffer take at least four reads; the limit of 20 ends the loop
    // if the pipe gives nothing more.
    for (int i = 0; i < 20 && got.size() < pipe.size(); ++i) {
        const int64_t n = tsg_pipe_read(tsg.get(), buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        if (n == 0) outPair.input->waitForBytes(1.0);
        got.append(reinterpret_cast<char*>(buffer), size_t(n));
        // A PDU is held while it is partly read, at 30, 60 or 90 bytes for instance, but not at 0
        // or 100.
        EXPECT_EQ(tsg->holdingPdu, got.size() % 100 != 0);
    }
    EXPECT_EQ(got, pipe);
    EXPECT_EQ(tsg_pipe_read(tsg.get(), buffer, sizeof buffer), 0);
}

} // namespace
