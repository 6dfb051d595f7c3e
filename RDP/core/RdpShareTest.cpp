// The share layer: crafted server PDUs through the receive path (framing, flow PDUs, the small
// server PDUs, the disconnect ultimatum, compressed data PDUs through MPPC), the share control
// header reader, the join order and the client PDUs' framing.

#include "RDP/core/RdpShare.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/codec/BulkDecompression.h"
#include "RDP/codec/MppcCompressor.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using Bytes = std::vector<uint8_t>;
using halvane::test::rdp::joined;
using halvane::test::rdp::putU16;
using halvane::test::rdp::putU32;
using halvane::test::rdp::serverPdu;
using halvane::test::rdp::word;

Bytes operator+(const Bytes& a, const Bytes& b)
{
    return joined({a, b});
}

Bytes shareControl(uint16_t type, const Bytes& body)
{
    Bytes b;
    putU16(b, uint32_t(6 + body.size()));
    putU16(b, type | 0x10);
    putU16(b, 1002);
    return b + body;
}

Bytes dataPdu(uint8_t type2, const Bytes& body, uint8_t compressedType = 0, int compressedLength = -1)
{
    Bytes b;
    putU32(b, 0x103EA);
    b.push_back(0);
    b.push_back(1);
    putU16(b, uint32_t(body.size()));
    b.push_back(type2);
    b.push_back(compressedType);
    putU16(b, compressedLength < 0 ? 0 : uint32_t(compressedLength));
    return shareControl(7, b + body);
}

Bytes errorInfo(uint32_t code)
{
    return dataPdu(47, word(code));
}

class RdpShareTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    int32_t receive(Bytes bytes)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        return rdp_incoming_pdu(core, s.get());
    }
};

TEST_F(RdpShareTest, CraftedServerPdus)
{
    rdp_mppc_enc* mppc = mppc_enc_new(MPPC_PROTOCOL_RDP5);
    ASSERT_TRUE(mppc);
    // A Set Error Info body of code 3, then 40 more bytes so MPPC finds something to copy.
    Bytes plain = word(3) + Bytes(40, 'a');
    ASSERT_TRUE(compress_rdp(mppc, plain.data(), int(plain.size())));
    ASSERT_TRUE(mppc->flags & 0x20);
    const Bytes packed(mppc->outputBufferPlus, mppc->outputBufferPlus + mppc->bytes_in_opb);
    const int packedLength = int(packed.size()) + 18;
    const uint8_t packedType = uint8_t(mppc->flags | 1);
    mppc_enc_free(mppc);

    struct Case {
        const char* name;
        Bytes pdu;
        int32_t result;
        const char* log; // a record of tag "rdp" holding this, or null
        int32_t lastResult;
        const char* lastText; // null: the text set before the case stays
    } cases[] = {
        {"two share control PDUs in one TPKT, three trailing bytes",
         serverPdu(errorInfo(4) + errorInfo(3) + Bytes{1, 2, 3}), 0, "Error ERRINFO_IDLE_TIMEOUT", -3003,
         "ERRINFO_IDLE_TIMEOUT"},
        {"flow PDU", serverPdu(Bytes{0x00, 0x80, 0x00, 0x41, 0x01, 0x00, 0xEA, 0x03}), 0, "flow", 0, nullptr},
        {"share control of length 1", serverPdu(Bytes{1, 0, 0x17, 0}), -1, "rdp_read_share_control_header fail2", 0,
         nullptr},
        {"share control longer than the PDU", serverPdu(Bytes{40, 0, 0x17, 0, 0xEA, 0x03}), -1,
         "rdp_read_share_control_header fail2", 0, nullptr},
        {"error info 0", serverPdu(errorInfo(0)), 0, nullptr, 0, nullptr},
        {"error info 4397", serverPdu(errorInfo(4397)), 0, "Error ERRINFO_GRAPHICS_MODE_NOT_SUPPORTED", -1,
         "ERRINFO_GRAPHICS_MODE_NOT_SUPPORTED"},
        {"error info cut short", serverPdu(dataPdu(47, Bytes{3, 0})), -1, "rdp_recv_data_pdu failed", 0, nullptr},
        {"monitor layout of 2 with 40 bytes", serverPdu(dataPdu(55, word(2) + Bytes(40, 0))), 0, nullptr, 0, nullptr},
        {"monitor layout of 2 with 39 bytes", serverPdu(dataPdu(55, word(2) + Bytes(39, 0))), -1,
         "DATA_PDU_TYPE_MONITOR_LAYOUT - rdp_recv_monitor_layout_pdu() failed", 0, nullptr},
        {"monitor layout whose size overflows 32 bits", serverPdu(dataPdu(55, word(0x0CCCCCCD) + Bytes(4, 0))), -1,
         "rdp_recv_monitor_layout_pdu() failed", 0, nullptr},
        {"keyboard IME status cut short", serverPdu(dataPdu(45, Bytes(9, 0))), -1,
         "rdp_recv_server_set_keyboard_ime_status_pdu() failed", 0, nullptr},
        {"unknown data PDU type", serverPdu(dataPdu(0x99, Bytes{1})), 0, nullptr, 0, nullptr},
        {"unknown share control type", serverPdu(shareControl(5, Bytes{})), 0, "incorrect PDU type: 0x0005", 0,
         nullptr},
        {"compressed error info", serverPdu(dataPdu(47, packed, packedType, packedLength)), 0,
         "Error ERRINFO_IDLE_TIMEOUT", -3003, "ERRINFO_IDLE_TIMEOUT"},
        {"compressed length below its headers", serverPdu(dataPdu(47, packed, packedType, 17)), -1,
         "decompress_rdp: not enough bytes for compressed_len=17", 0, nullptr},
        {"compressed length beyond the PDU", serverPdu(dataPdu(47, packed, packedType, packedLength + 1)), -1,
         "decompress_rdp: not enough bytes", 0, nullptr},
        {"no MCS header", Bytes{3, 0, 0, 7, 2, 0xF0, 0x80}, -1, "Incorrect RDP header.", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->result.lastResult = 0;
        core->result.lastResultText = YString::stringWithUTF8String("before");
        // Each compressed case starts a history of its own.
        bulk_context_free(core->bulkDecompressor);
        core->bulkDecompressor = bulk_context_new();
        LogCapture logs;
        EXPECT_EQ(receive(c.pdu), c.result);
        if (c.log) EXPECT_TRUE(logs.contains("rdp", kYLogLevelDebug, c.log));
        EXPECT_EQ(core->result.lastResult, c.lastResult);
        ASSERT_TRUE(core->result.lastResultText);
        EXPECT_STREQ(core->result.lastResultText->UTF8String(), c.lastText ? c.lastText : "before");
    }
}

TEST_F(RdpShareTest, TwoPdusInOneTpktAreBothDispatched)
{
    LogCapture logs;
    EXPECT_EQ(receive(serverPdu(errorInfo(3) + errorInfo(4397))), 0);
    EXPECT_TRUE(logs.contains("rdp", kYLogLevelDebug, "Error ERRINFO_IDLE_TIMEOUT"));
    EXPECT_TRUE(logs.contains("rdp", kYLogLevelDebug, "Error ERRINFO_GRAPHICS_MODE_NOT_SUPPORTED"));
}

TEST_F(RdpShareTest, ShareControlHeaderLengths)
{
    struct Case {
        Bytes bytes;
        bool read;
        uint16_t type;
        uint16_t source;
    } cases[] = {
        {{4, 0, 0x17, 0}, true, 7, 0},
        {{6, 0, 0x17, 0, 0xEA, 0x03}, true, 7, 1002},
        {{0, 0, 0x17, 0}, false, 0, 0},
        {{1, 0, 0x17, 0}, false, 0, 0},
        {{1}, false, 0, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(halvane::test::hex(c.bytes.data(), c.bytes.size()));
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(c.bytes.data(), c.bytes.size(), false);
        rdpShareControlHeader header{};
        ASSERT_EQ(rdp_read_share_control_header(s.get(), &header), c.read);
        if (!c.read) continue;
        EXPECT_EQ(header.type, c.type);
        EXPECT_EQ(header.source, c.source);
    }
}

TEST_F(RdpShareTest, AfterTheDisconnectUltimatumEveryPduPassesUnread)
{
    EXPECT_EQ(receive(Bytes{3, 0, 0, 9, 2, 0xF0, 0x80, 0x21, 0x80}), 0);
    EXPECT_TRUE(core->result.disconnectRequested);
    LogCapture logs;
    EXPECT_EQ(receive(serverPdu(Bytes{1, 0, 0x17, 0})), 0);
    EXPECT_EQ(receive(serverPdu(errorInfo(3))), 0);
    EXPECT_EQ(core->result.lastResult, 0) << "nothing was read";
}

// A server that ends the session soon after the Client Info carried the password, before any
// log-on notice, is taken to have refused the log-on; one that ends it later, or after telling of
// a log-on, ends a session that was logged on.
TEST_F(RdpShareTest, AnUltimatumSoonAfterThePasswordIsARefusedLogon)
{
    struct Case {
        double after;
        bool notified;
        bool refused;
    } cases[] = {{3, false, true}, {19, false, true}, {21, false, false}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " s, notified " << c.notified);
        halvane::test::FakeClock clock;
        core->result.disconnectRequested = false;
        core->result.lastResultText = nullptr;
        core->logon.refused = false;
        core->logon.passwordSent = true;
        core->logon.passwordSentAt = clock.nowMicroseconds();
        core->logon.notified = c.notified;
        clock.advanceSeconds(c.after);
        EXPECT_EQ(receive(Bytes{3, 0, 0, 9, 2, 0xF0, 0x80, 0x21, 0x80}), 0);
        EXPECT_TRUE(core->result.disconnectRequested);
        EXPECT_EQ(core->logon.refused, c.refused);
        EXPECT_EQ(core->result.lastResultText != nullptr, c.refused);
    }
}

TEST_F(RdpShareTest, JoinConfirmsMustComeInOrder)
{
    core->mcs->userId = 1007;
    core->state = 5;
    auto confirm = [](uint16_t channel) {
        return Bytes{3, 0, 0, 15, 2, 0xF0, 0x80, 0x3E, 0, 0, 6, uint8_t(channel >> 8), uint8_t(channel),
                     uint8_t(channel >> 8), uint8_t(channel)};
    };
    auto deliver = [&](Bytes bytes) {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        return rdp_transport_delivery(core->transport, s.get(), core);
    };
    // The join requests that follow go to a transport without streams, so only the order of the
    // confirms is under test: the user channel's confirm asks for 1003 and fails to send.
    core->mcs->userChannelJoined = true;
    LogCapture logs;
    EXPECT_EQ(deliver(confirm(1004)), -1) << "1004 while 1003 is expected";
    EXPECT_TRUE(logs.contains("mcs", kYLogLevelDebug, "unexpected channel join confirm for 1004"));
    EXPECT_FALSE(core->mcs->globalChannelJoined);
}

TEST_F(RdpShareTest, ClientPduFraming)
{
    core->mcs->userId = 1007;
    settings->shareIdentifier = 0x103EA;
    wStream* s = rdp_data_pdu_stream_begin(core);
    ASSERT_TRUE(s);
    EXPECT_EQ(ws_position(s), 15u + 18u) << "no security header before the exchange";
    ws_put_u32(s, 0xAABBCCDD);
    // Sealing by hand: the bytes that would go to the transport.
    const uint64_t end = ws_position(s);
    ws_move_to(s, 15);
    rdp_share_control_header_put(s, uint16_t(end), kPduTypeData, 1007);
    rdp_share_data_header_put(s, 4, 20, 0x103EA);
    ws_to_start(s);
    rdp_mcs_header_put(core, s, uint16_t(end), 1003);
    EXPECT_EQ(halvane::test::hex(s->data, end),
              "0300002502f08064000603eb708016"
              "16001700ef03"
              "ea03010000010400140000"
              "00ddccbbaa");
}

} // namespace
