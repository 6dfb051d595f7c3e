// The RPC layer's receiving side over a socketpair standing in for the OUT channel (and one for
// the IN channel, where its answers go): reassembly, dropped return values, the pipe's end, the
// flow control both ways, RTS PDUs after the bind, faults and refused fragments.

#include "RDP/gateway/RpcContext.h"

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpCore.h"
#include "RDP/gateway/GatewayChannelsForTests.h"
#include "RDP/gateway/RtsConnect.h"
#include "RDP/gateway/Tsg.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdg::ChannelPair;

// Drives the receiving code with hand-built PDUs and checks what comes back. The helpers assemble
// little-endian PDUs byte by byte, and the fixture puts a tunnel's RPC context into the bound
// state over two socket pairs. Its poll method sends bytes into one pair and asks the client for a
// PDU, while the client's own answers are read from the other. The last test needs no connection
// and checks the mapping and names of fault codes.
const std::string kReturnValue(4, '\0');

// Appends the low byte first: 4088 in two bytes gives F8 0F. A 32-bit value allows at most 4
// bytes.
void putLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(char(v >> (8 * i)));
}

uint32_t leAt(const std::string& s, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(s[offset + size_t(i)]);
    return v;
}

// Builds the 16 common bytes. The length is written as given and not compared with what follows,
// which lets the refused cases announce a false one.
std::string commonHeader(uint8_t type, uint8_t flags, size_t length, uint16_t authLength, uint32_t callId)
{
    std::string h{char(5), char(0), char(type), char(flags), char(0x10), char(0), char(0), char(0)};
    putLe(h, uint32_t(length), 2);
    putLe(h, authLength, 2);
    putLe(h, callId, 4);
    return h;
}

// A response fragment without a security trailer.
std::string response(uint32_t callId, uint8_t flags, uint32_t allocHint, const std::string& stub)
{
    // 24 is the common header plus the allocation hint and the four bytes after it; the stub
    // follows.
    std::string f = commonHeader(2, flags, 24 + stub.size(), 0, callId);
    putLe(f, allocHint, 4);
    putLe(f, 0, 4);
    return f + stub;
}

std::string rtsPdu(uint16_t flags, const std::string& commands, uint16_t count)
{
    std::string p = commonHeader(20, 3, 20 + commands.size(), 0, 0);
    putLe(p, flags, 2);
    putLe(p, count, 2);
    return p + commands;
}

// A type, 32-bit values, then raw bytes: two values and a 16-byte cookie make 4 + 8 + 16 = 28
// bytes.
std::string command(uint32_t type, std::initializer_list<uint32_t> values, const std::string& tail = "")
{
    std::string c;
    putLe(c, type, 4);
    for (uint32_t v : values)
        putLe(c, v, 4);
    return c + tail;
}

class RpcClientTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        tsg = tsg_create(core->transport, settings);
        ASSERT_TRUE(tsg);
        rpc = tsg->rpc;
        // Skips the handshake. In a lower state RTS PDUs would be delivered as PDUs instead of
        // being acted on.
        rpc->state = kRpcStateBound;
        rpc->waitTimeout = 5.0;
        rpc_channel_use_streams(out(), outPair.input.get(), outPair.output.get());
        rpc_channel_use_streams(in(), inPair.input.get(), inPair.output.get());
        out()->state = kRpcChannelOpened;
    }
    void TearDown() override
    {
        // The tunnel was created from the base fixture's transport and settings, so it is dropped
        // before the base is torn down.
        tsg = nullptr;
        RdpConnectionTest::TearDown();
    }
    RpcOutChannel* out() { return rpc->virtualConnection->defaultOutChannel.get(); }
    RpcInChannel* in() { return rpc->virtualConnection->defaultInChannel.get(); }
    // One poll after the peer's bytes: 0 with a PDU, -102 without, -1.
    YResult poll(const std::string& bytes, rpcPdu** pdu)
    {
        if (!bytes.empty()) outPair.send(bytes);
        // The client's poll does not block, so without this wait it could run ahead of the bytes
        // and report an empty channel.
        outPair.input->waitForBytes(2.0);
        return rpc_client_poll_pdu(rpc->client, rpc, pdu);
    }

    ChannelPair outPair;
    ChannelPair inPair;
    YSmartPtr<rdpTsg> tsg;
    rdpRpcContext* rpc = nullptr;
};

TEST_F(RpcClientTest, AResponseInThreeFragmentsIsDeliveredOnceAsOneStub)
{
    rpcPdu* pdu = nullptr;
    // The hint counts the stub bytes from this fragment on: 30, 20, 10. Only the last equals its
    // own fragment's ten bytes, which completes the stub.
    EXPECT_EQ(poll(response(7, 1, 30, std::string(10, 'a')), &pdu), kYResultSocketEmpty);
    EXPECT_EQ(poll(response(7, 0, 20, std::string(10, 'b')), &pdu), kYResultSocketEmpty);
    ASSERT_EQ(poll(response(7, 2, 10, std::string(10, 'c')), &pdu), 0);
    EXPECT_EQ(pdu->flags, 1u);
    EXPECT_EQ(pdu->callId, 7u);
    EXPECT_EQ(std::string(pdu->stream.begin(), pdu->stream.end()),
              std::string(10, 'a') + std::string(10, 'b') + std::string(10, 'c'));
    rpc_client_reset_pdu(rpc->client);
    EXPECT_EQ(rpc_client_poll_pdu(rpc->client, rpc, &pdu), kYResultSocketEmpty) << "delivered once";
}

TEST_F(RpcClientTest, FourByteReturnValuesAreDroppedAndThePipesLastOneEndsTheTunnel)
{
    // Responses to call 9 are now the pipe's. Neither call 9 nor call 12 has a record, and
    // dropping their values must work without one.
    rpc->pipeCallId = 9;
    tsg->state = kTsgChannelCreated;
    rpcPdu* pdu = nullptr;
    EXPECT_EQ(poll(response(12, 3, 4, kReturnValue), &pdu), kYResultSocketEmpty) << "another call's return value";
    EXPECT_EQ(poll(response(9, 1, 4, kReturnValue), &pdu), kYResultSocketEmpty) << "the pipe without its last flag";
    EXPECT_FALSE(core->result.disconnectRequested);
    LogCapture logs;
    EXPECT_EQ(poll(response(9, 2, 4, kReturnValue), &pdu), kYResultSocketEmpty);
    EXPECT_TRUE(core->result.disconnectRequested);
    EXPECT_EQ(tsg->state, kTsgTunnelClosing);
    EXPECT_TRUE(logs.contains("tsg", kYLogLevelDebug, "tsg -> 5"));
}

// The answers of 10,000 requests retire their call records; the list stays small.
TEST_F(RpcClientTest, AnsweredCallsAreRetired)
{
    rpc->pipeCallId = 1;
    ASSERT_TRUE(rpc_client_add_call(rpc->client, 1, kTsProxySetupReceivePipe));
    for (uint32_t call = 100; call < 10100; ++call) {
        ASSERT_TRUE(rpc_client_add_call(rpc->client, call, kTsProxySendToServer));
        // Goes past the socket with 24 header bytes and 4 of stub. The fragments still use up the
        // receive window, so the 1171st, with 32788 bytes in all, draws the first acknowledgement.
        ASSERT_EQ(rpc_recv_pdu_fragment(rpc->client, rpc,
                                        reinterpret_cast<const uint8_t*>(response(call, 3, 4, kReturnValue).data()), 28),
                  0);
        ASSERT_LE(ArrayList_Count(rpc->client->calls), 2);
    }
    // A whole response's record goes once its stub was taken; the pipe's stays.
    ASSERT_TRUE(rpc_client_add_call(rpc->client, 50, kTsProxyCreateChannel));
    rpcPdu* pdu = nullptr;
    ASSERT_EQ(poll(response(50, 3, 8, "channel!"), &pdu), 0);
    EXPECT_TRUE(rpc_client_find_call(rpc->client, 50));
    rpc_client_reset_pdu(rpc->client);
    EXPECT_FALSE(rpc_client_find_call(rpc->client, 50));
    // Complete although its last-fragment flag is missing, because hint and stub length are both
    // 8.
    ASSERT_EQ(poll(response(1, 1, 8, "pipe-one"), &pdu), 0);
    rpc_client_reset_pdu(rpc->client);
    EXPECT_TRUE(rpc_client_find_call(rpc->client, 1));
}

TEST_F(RpcClientTest, RefusedFragments)
{
    // Two lengths sit one step past the limits: 4089 with 4088 allowed, and 15 with a 16-byte
    // header. Both are refused from the header alone, so no body is sent.
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"another call's fragment inside a stub", response(7, 1, 20, std::string(10, 'a')) + response(8, 2, 10, std::string(10, 'b')),
         "invalid call_id: actual: 7, expected: 8, frag_count: 1"},
        {"longer than the largest fragment", commonHeader(2, 3, 4089, 0, 7), "invalid fragment size: 4089 (max: 4088)"},
        {"shorter than a header", commonHeader(2, 3, 15, 0, 7), "invalid fragment size: 15 (max: 4088)"},
        {"an auth length past the fragment", commonHeader(2, 3, 24, 200, 7) + std::string(8, '\0'), "invalid header"},
        {"a bind-nak", commonHeader(13, 3, 21, 0, 2) + std::string(5, '\0'), "Unexpected RPC PDU type: 13"},
        {"a fault", commonHeader(3, 3, 32, 0, 7) + std::string(8, '\0') + std::string("\x01\0\0\x1C\0\0\0\0", 8),
         "RPC Fault PDU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, hence this order. A new context discards state
        // such as the half-built stub of the first case; the socket pairs are reused, so a case
        // must leave no unread bytes.
        TearDown();
        SetUp();
        LogCapture logs;
        rpcPdu* pdu = nullptr;
        outPair.send(c.bytes);
        YResult result = kYResultSocketEmpty;
        // One poll may find only part of the bytes; the further ones send nothing and take the
        // rest.
        for (int i = 0; i < 3 && result == kYResultSocketEmpty; ++i)
            result = poll("", &pdu);
        EXPECT_EQ(result, -1);
        bool found = false;
        for (const auto& record : logs.records())
            found = found || record.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
    }
    // Looks at the fixture of the last case, so the fault has to stay last. Its status bytes 01 00
    // 00 1C read 0x1C000001, which maps to 1767, or 0x6E7, the code of this name.
    EXPECT_STREQ(core->result.lastResultText ? core->result.lastResultText->UTF8String() : "",
                 "RPC_S_ZERO_DIVIDE");
    EXPECT_EQ(rdp_instance_get_last_error(instance.get()), rdp_map_error_code(1767));
}

// The fragment that takes the free window below half of 65536 sends one acknowledgement.
TEST_F(RpcClientTest, ReceivedBytesAreAcknowledgedPastHalfTheWindow)
{
    // Hint and stub are both 976 bytes, so each fragment is a PDU by itself.
    const std::string fragment = response(7, 3, 1000 - 24, std::string(1000 - 24, 'x'));
    rpcPdu* pdu = nullptr;
    // 32 fragments take 32000 bytes and leave 33536, still above half; the 33rd leaves 32536.
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(poll(fragment, &pdu), 0);
        rpc_client_reset_pdu(rpc->client);
    }
    EXPECT_EQ(inPair.received(200), "") << "32768 or fewer bytes need no acknowledgement";
    ASSERT_EQ(poll(fragment, &pdu), 0);
    const std::string ack = inPair.received();
    // 20 bytes up to the commands, 8 for the command with one value and 28 for the one with two
    // values and a cookie.
    ASSERT_EQ(ack.size(), 56u);
    EXPECT_EQ(ack.substr(16, 4), std::string("\x02\0\x02\0", 4)) << "flags 2, two commands";
    EXPECT_EQ(leAt(ack, 20), 13u);
    EXPECT_EQ(leAt(ack, 24), 3u) << "to the OUT proxy";
    EXPECT_EQ(leAt(ack, 28), 1u);
    // The running total of 33 fragments of 1000 bytes.
    EXPECT_EQ(leAt(ack, 32), 33000u);
    EXPECT_EQ(leAt(ack, 36), 65536u);
    EXPECT_EQ(ack.substr(40, 16), std::string(reinterpret_cast<const char*>(out()->cookie.bytes), 16));
    EXPECT_EQ(out()->receiverAvailableWindow, 65536u);
}

TEST_F(RpcClientTest, RtsPdusAfterTheBind)
{
    rpcPdu* pdu = nullptr;
    in()->bytesSent = 5000;
    in()->senderAvailableWindow = 100;
    const std::string cookie(16, 'k');
    // The peer confirms all 5000 bytes sent, so the whole advertised window replaces the 100 that
    // were left.
    EXPECT_EQ(poll(rtsPdu(2, command(1, {5000, 65536}, cookie), 1), &pdu), kYResultSocketEmpty);
    EXPECT_EQ(in()->senderAvailableWindow, 65536);
    // 7000 sent and 6000 confirmed leave 1000 on the way, which come off the new window: 64536.
    in()->bytesSent = 7000;
    EXPECT_EQ(poll(rtsPdu(2, command(13, {0}) + command(1, {6000, 65536}, cookie), 2), &pdu), kYResultSocketEmpty);
    EXPECT_EQ(in()->senderAvailableWindow, 65536 - 1000);

    EXPECT_EQ(poll(rtsPdu(1, "", 0), &pdu), kYResultSocketEmpty);
    const std::string ping = inPair.received();
    ASSERT_EQ(ping.size(), 20u) << "a ping is answered with a ping";
    EXPECT_EQ(ping.substr(16, 4), std::string("\x01\0\0\0", 4));

    LogCapture logs;
    // receiveRts turns the dispatcher's refusal into -1, which reaches the poll.
    EXPECT_EQ(poll(rtsPdu(0, command(13, {0}) + command(10, {}), 2), &pdu), -1) << "OUT_R2/A6 on an opened channel";
    EXPECT_TRUE(logs.contains("rts", kYLogLevelDebug, "error parsing RTS PDU with signature id: 0x00200006"));
}

TEST(RpcErrorNames, FirstEntryWinsAndGapsHaveNone)
{
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {{0x6E7, "RPC_S_ZERO_DIVIDE"},
                 {0x57, "RPC_S_INVALID_ARG"},
                 {0xE, "RPC_S_OUT_OF_MEMORY"},
                 {0x1C000024, "nca_s_fault_object_not_found"},
                 {0x1C000001, "nca_s_fault_int_div_by_zero"},
                 {0, "RPC_S_OK"},
                 {0x6A4, "RPC_S_INVALID_STRING_BINDING"},
                 {0x6C4, "RPC_S_UNSUPPORTED_TYPE"},
                 {0x76C, "RPC_S_INVALID_OBJECT"},
                 {0x800759DB, "E_PROXY_NAP_ACCESSDENIED"},
                 {0x8007071A, "__HRESULT_FROM_WIN32(RPC_S_CALL_CANCELLED)"},
                 {0x6C3, nullptr},
                 {0x6CA, nullptr},
                 {0x6F0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const char* name = rpc_error_name(c.code);
        if (c.name) EXPECT_STREQ(name, c.name);
        else EXPECT_EQ(name, nullptr);
    }
    // 1767 is 0x6E7 and 1732 is 0x6C4, so both mapped codes have a name above; 0x57 has no mapping
    // and passes unchanged.
    EXPECT_EQ(rpc_map_fault_status(0x1C000001), 1767u);
    EXPECT_EQ(rpc_map_fault_status(0x1C010017), 1732u);
    EXPECT_EQ(rpc_map_fault_status(0x57), 0x57u);
}

} // namespace
