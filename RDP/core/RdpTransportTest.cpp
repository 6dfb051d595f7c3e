// The transport's framing over a socketpair: TPKT, fast-path and TSRequest PDUs fed one byte at a
// time, PDUs back to back, headers that cannot start a PDU, a peer that ends mid-PDU, sends that
// fail, blocking reads that wait on the stream, and no allocation per PDU in the steady state.

#include "RDP/core/TransportTestSupport.h"

#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::SocketPairTransport;

// Fills the PDU behind its header with bytes that depend on their position: index 7 gets 50, index
// 8 gets 57. As 7 is odd, the pattern repeats only after 256 bytes, so a lost, doubled or shifted
// byte shows up when the whole string is compared. The header has to announce the same length as
// total; nothing here checks that.
std::string pdu(std::string header, size_t total)
{
    std::string bytes = std::move(header);
    for (size_t i = bytes.size(); i < total; ++i)
        bytes.push_back(char(i * 7 + 1));
    return bytes;
}

// The explicit counts keep the zero bytes, at which a plain C string would end. The lengths in the
// headers match the totals: 0x000b is 11, 0x05 is 5, 0x81 0x2c is 0x012c or 300 once the top bit
// is dropped. A TSRequest counts only what follows its header, so 2 + 5 gives 7 and 4 + 0x0100
// gives 260.
const std::string kTpkt = pdu(std::string("\x03\x00\x00\x0b\x02\xf0\x80", 7), 11);
const std::string kFastPathShort = pdu(std::string("\x00\x05", 2), 5);
const std::string kFastPathLong = pdu(std::string("\x00\x81\x2c", 3), 300);
const std::string kTSRequestShort = pdu(std::string("\x30\x05", 2), 7);
const std::string kTSRequestLong = pdu(std::string("\x30\x82\x01\x00", 4), 260);

struct FramingCase {
    const char* name;
    const std::string* bytes;
};

class ByteByByte : public testing::TestWithParam<FramingCase> {};

// The flag must be set for every byte although only the last one completes a PDU, and the extra
// check at the end must find neither new bytes nor a second delivery.
TEST_P(ByteByByte, DeliveredOnceWhenTheLastByteArrives)
{
    const std::string& bytes = *GetParam().bytes;
    SocketPairTransport pair;
    for (size_t i = 0; i < bytes.size(); ++i) {
        pair.send(bytes.substr(i, 1));
        bool arrived = false;
        ASSERT_EQ(pair.check(&arrived), 0) << "byte " << i;
        EXPECT_TRUE(arrived) << "byte " << i;
        // Fatal on a mismatch, which is also what makes delivered[0] below sure to exist.
        ASSERT_EQ(pair.delivered.size(), i + 1 == bytes.size() ? 1u : 0u) << "byte " << i;
    }
    EXPECT_EQ(pair.delivered[0], bytes);
    bool arrived = false;
    EXPECT_EQ(pair.check(&arrived), 0);
    EXPECT_FALSE(arrived);
    EXPECT_EQ(pair.delivered.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pdus, ByteByByte,
                         testing::Values(FramingCase{"Tpkt", &kTpkt},
                                         FramingCase{"FastPathOneByteLength", &kFastPathShort},
                                         FramingCase{"FastPathTwoByteLength", &kFastPathLong},
                                         FramingCase{"TSRequestShortForm", &kTSRequestShort},
                                         FramingCase{"TSRequest260", &kTSRequestLong}),
                         [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// All 317 bytes (3 + 11 + 300 + 3) go out in one send, so the later PDUs can already be waiting in
// the read-ahead buffer. Each check must still deliver exactly one, cut at its own length.
TEST(RdpTransport, BackToBackPdusAreDeliveredOnePerCallUncut)
{
    SocketPairTransport pair;
    const std::string tiny = std::string("\x00\x03\xaa", 3);
    pair.send(tiny + kTpkt + kFastPathLong + tiny);
    const std::vector<std::string> expected = {tiny, kTpkt, kFastPathLong, tiny};
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(pair.check(), 0);
        ASSERT_EQ(pair.delivered.size(), i + 1);
        EXPECT_EQ(pair.delivered[i], expected[i]) << i;
    }
}

// A callback that pumps again (as a reactivation does) while its PDU is out: its bytes stay as
// they were although the nested pumps read the next PDUs, more than the read-ahead buffer holds.
TEST(RdpTransport, NestedPumpLeavesTheOuterPduIntact)
{
    SocketPairTransport pair;
    // 0xFFFF is the largest length a TPKT header can hold. Two of these make 131070 bytes against
    // a read-ahead buffer of 65536.
    const std::string big = pdu(std::string("\x03\x00\xff\xff\x02\xf0\x80", 7), 0xFFFF);
    pair.send(kTpkt + kTpkt);
    ASSERT_EQ(pair.check(), 0); // the first is copied (nothing was buffered yet)
    struct Nested {
        SocketPairTransport* pair;
        const std::string* big;
        std::string seenAfter;
        int depth = 0;
    } nested{&pair, &big, {}};
    // The callback is a plain function pointer, so the lambda captures nothing and finds its state
    // through receiveExtra.
    pair.transport->receiveExtra = &nested;
    pair.transport->receiveCallback = [](rdpTransport* t, wStream* s, void* extra) -> int32_t {
        auto* n = static_cast<Nested*>(extra);
        // Only the outermost call pumps. It raises depth to 1 and the two big PDUs raise it to 3,
        // which ends the loop below.
        if (n->depth++ > 0) return 0;
        const std::string before(reinterpret_cast<char*>(s->data), ws_length(s));
        n->pair->send(*n->big + *n->big);
        rdpTransport* place = t;
        // The round limit turns a pump that never delivers into a failed expectation instead of a
        // hang.
        for (int round = 0; round < 100000 && n->depth < 3; ++round)
            if (transport_check_fds(&place, nullptr) < 0) return -1;
        n->seenAfter =
            std::string(reinterpret_cast<char*>(s->data), ws_length(s)) == before ? "intact" : "changed";
        return 0;
    };
    ASSERT_EQ(pair.check(), 0); // the second lies whole in the buffer: delivered in place
    EXPECT_EQ(nested.depth, 3);
    EXPECT_EQ(nested.seenAfter, "intact");
}

TEST(RdpTransport, HeadersThatCannotStartAPduFail)
{
    // A TPKT needs at least 7 bytes, 4 for its own header and 3 for the data header, so 4 and 6
    // are refused. The fast-path lengths are below their headers of 2 or 3 bytes. A null extraLog
    // means that no second message is looked for.
    const struct {
        const char* name;
        std::string bytes;
        const char* extraLog;
    } table[] = {
        {"tpkt length 4", std::string("\x03\x00\x00\x04", 4), nullptr},
        {"tpkt length 6", std::string("\x03\x00\x00\x06\x02\xf0", 6), nullptr},
        {"fast-path length 0", std::string("\x00\x00", 2), nullptr},
        {"fast-path length 1", std::string("\x00\x01", 2), nullptr},
        {"fast-path long length 2", std::string("\x00\x80\x02", 3), nullptr},
        {"TSRequest 0x83", std::string("\x30\x83\x00\x01\x00", 5), "Error reading TSRequest!\n"},
        {"TSRequest 0x80", std::string("\x30\x80", 2), "Error reading TSRequest!\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A fresh transport for each row, so that bytes left from one bad header cannot influence
        // the next.
        SocketPairTransport pair;
        // The next PDU is behind it: nothing of it is taken, nothing delivered.
        pair.send(row.bytes + kTpkt);
        LogCapture logs;
        EXPECT_EQ(pair.check(), -1);
        // The bytes that were not understood are dumped at the debug level only.
        const std::string dump = logs.messagesOf("hrdp.hexdump");
        EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug,
                                  "transport_check_fds: protocol error, not a TPKT or Fast Path header.\n"));
        if (row.extraLog) EXPECT_TRUE(logs.contains("rdpTransport", kYLogLevelDebug, row.extraLog));
        EXPECT_NE(dump.find("0000 "), std::string::npos) << dump;
        EXPECT_TRUE(pair.delivered.empty());
    }
}

// Six of the 11 bytes already give the length, so the first check waits for the rest without an
// error; only the end of the stream makes it one.
TEST(RdpTransport, PeerEndingMidPduFailsWithNothingDelivered)
{
    SocketPairTransport pair;
    pair.send(kTpkt.substr(0, 6));
    EXPECT_EQ(pair.check(), 0);
    pair.closePeer();
    EXPECT_EQ(pair.check(), -1);
    EXPECT_TRUE(pair.delivered.empty());
}

TEST(RdpTransport, FailingCallbackEndsThePump)
{
    SocketPairTransport pair;
    // The pump reports -1 for any negative callback result, not the value itself.
    pair.callbackResult = -5;
    pair.send(kTpkt);
    EXPECT_EQ(pair.check(), -1);
    EXPECT_EQ(pair.delivered.size(), 1u);
}

TEST(RdpTransport, SendsAndClosedTransport)
{
    SocketPairTransport pair;
    wStream* s = transport_get_send_stream(pair.transport, 64);
    ws_put_bytes(s, kTpkt.data(), kTpkt.size());
    EXPECT_EQ(rdp_transport_send(pair.transport, s), int64_t(kTpkt.size()));
    char echo[64] = {};
    EXPECT_EQ(::recv(pair.peer, echo, sizeof echo, 0), ssize_t(kTpkt.size()));
    EXPECT_EQ(std::string(echo, kTpkt.size()), kTpkt);

    s = transport_get_send_stream(pair.transport, 64);
    // Nothing was put into the stream, and an empty send closes the transport for good. The filled
    // send after it must then be refused as well.
    EXPECT_EQ(rdp_transport_send(pair.transport, s), -1);
    EXPECT_EQ(pair.transport->layer, kRdpLayerClosed);
    ws_put_bytes(s, kTpkt.data(), kTpkt.size());
    EXPECT_EQ(rdp_transport_send(pair.transport, s), -1);
    // With MSG_DONTWAIT, -1 says that no byte is waiting. An end of stream would give 0, so this
    // also shows that the peer's connection has not been ended.
    EXPECT_EQ(::recv(pair.peer, echo, sizeof echo, MSG_DONTWAIT), -1);
}

TEST(RdpTransport, WriteAfterAFailedWriteFailsAtOnce)
{
    SocketPairTransport pair;
    pair.closePeer();
    wStream* s = transport_get_send_stream(pair.transport, 64);
    ws_put_bytes(s, kTpkt.data(), kTpkt.size());
    EXPECT_EQ(rdp_transport_send(pair.transport, s), -1);
    EXPECT_EQ(pair.transport->layer, kRdpLayerClosed);
    // Whether or not the failed send rewound the stream, the bytes fit: twice 11 is well within
    // the 64 asked for.
    ws_put_bytes(s, kTpkt.data(), kTpkt.size());
    EXPECT_EQ(rdp_transport_send(pair.transport, s), -1);
}

TEST(RdpTransport, BlockingReadWaitsOnTheStream)
{
    SocketPairTransport pair;
    rdp_transport_set_blocking(pair.transport, true);
    pair.transport->waitTimeout = 10;
    pair.send(kTpkt.substr(0, 3));
    // The remaining 8 bytes may come before or during the read; the single call has to gather all
    // 11 either way.
    std::thread writer([&] { pair.send(kTpkt.substr(3)); });
    uint8_t buffer[11] = {};
    // Not a fatal assertion: returning before the join would destroy a running thread object and
    // terminate the process.
    EXPECT_EQ(rdp_transport_read_bytes(pair.transport, buffer, 11), 11);
    writer.join();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), kTpkt);
}

TEST(RdpTransport, BlockingReadOfASilentPeerGivesUpWithTimeout)
{
    SocketPairTransport pair;
    rdp_transport_set_blocking(pair.transport, true);
    pair.transport->waitTimeout = 0.2;
    pair.send(kTpkt.substr(0, 2));
    uint8_t buffer[11] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rdp_transport_read_bytes(pair.transport, buffer, 11), -2);
    // Bounded by the time-out, not by the test's own limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The PDU reader reports it too, and keeps what it had.
    EXPECT_EQ(rdp_transport_poll_pdu(pair.transport), -2);
}

// At namespace scope because the hook is a plain function without a context argument. Relaxed
// order is enough, as only the total matters.
std::atomic<uint64_t> allocations{0};
void countAllocation(size_t)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

TEST(RdpTransport, SteadyStateAllocatesNothingPerPdu)
{
    SocketPairTransport pair;
    pair.recordPdus = false;
    const std::string kilobyte = pdu(std::string("\x03\x00\x04\x00\x02\xf0\x80", 7), 1024);
    // Warm-up: the receive side may allocate its streams here, before counting starts. The send
    // stream is not touched, so its first use in the counted loop must also manage 1024 bytes
    // without allocating.
    for (int i = 0; i < 8; ++i) {
        pair.send(kilobyte);
        ASSERT_EQ(pair.check(), 0);
    }
    allocations = 0;
    YSetAllocationHook(countAllocation);
    for (int i = 0; i < 200; ++i) {
        pair.send(kilobyte);
        ASSERT_EQ(pair.check(), 0);
        wStream* s = transport_get_send_stream(pair.transport, kilobyte.size());
        ws_put_bytes(s, kilobyte.data(), kilobyte.size());
        ASSERT_EQ(rdp_transport_send(pair.transport, s), int64_t(kilobyte.size()));
        char sink[1024];
        // Drains the whole PDU each round; otherwise 200 KB would pile up in the socket and a send
        // could stall.
        ASSERT_EQ(::recv(pair.peer, sink, sizeof sink, MSG_WAITALL), 1024);
    }
    YSetAllocationHook(nullptr);
    // 8 warm-up rounds and 200 counted ones. It proves that the PDUs really went through, without
    // which zero allocations would mean nothing.
    EXPECT_EQ(pair.deliveries, 208u);
    EXPECT_EQ(allocations.load(), 0u);
}

} // namespace
