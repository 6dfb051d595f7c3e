/*
 * Connects a client to a listener through a relay process on loopback that loses, reorders,
 * duplicates or delays packets, then checks what the transport delivers in spite of it. The
 * connecting helper starts the listener first, hands its port to the relay and points the client
 * at the relay's port, so traffic passes the relay both ways. Transfers run their writers on
 * futures while another thread reads, since a full stream makes a writer wait for its reader. The
 * tests cover long transfers, a close right after the last write, and a lost message in front of
 * stream data.
 */
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YUDPTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace halvane::test::yudp;
using halvane::test::TestDaemon;
using halvane::test::sockets::kBound;
using halvane::test::sockets::loopbackEndpoint;

// 8 MiB is 64 times the stream limit of 131072 bytes, so a writer has to wait for acknowledgements
// many times over in one transfer.
constexpr size_t kYSocketYUDPRelayTransfer = 8 * 1024 * 1024;
// Connection requests may be lost on the way: a bound that covers all six of them.
constexpr double kYSocketYUDPRelayConnect = 30.0;

// The listener is kept with the two ends because the accepted server shares its datagram socket
// and receiver thread.
struct YSocketYUDPRelayEnds {
    YSmartPtr<YSocketYUDP> listener, client, server;
};

// A listener, the relay in front of it and a client connected through the relay.
bool yudpRelayConnect(TestDaemon* relay, const std::vector<std::string>& options, YSocketYUDPRelayEnds* ends)
{
    // Port 0 lets the system choose a free port, which is read back below for the relay's command
    // line.
    ends->listener = YSocketYUDP::socketBoundTo(loopbackEndpoint(0));
    EXPECT_EQ(ends->listener->listen(10), 0);
    std::vector<std::string> argv = {"python3", peerScript("yudp_relay.py"),
                                     std::to_string(ends->listener->localEndpoint()->port())};
    // The options follow the listener's port, so their first item, a bare number, becomes the
    // script's second positional argument.
    argv.insert(argv.end(), options.begin(), options.end());
    const std::string started = relay->start(argv, 0);
    EXPECT_EQ(started, "");
    // EXPECT_EQ records the failure and goes on, so without this return the client would try to
    // connect through a relay that did not start.
    if (!started.empty()) return false;
    ends->client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    EXPECT_EQ(ends->client->connectWithTimeout(loopbackEndpoint(relay->port()), kYSocketYUDPRelayConnect), 0);
    YSmartPtr<YSocket> accepted;
    EXPECT_EQ(ends->listener->acceptWithTimeout(&accepted, kYSocketYUDPRelayConnect), 0);
    ends->server = YCast<YSocketYUDP>(accepted.get());
    // The result rests on the cast and the client's state alone; a failed EXPECT above does not
    // turn it false by itself.
    return ends->server && ends->client->state() == kYUDPSocketStateConnected;
}

// Sets one 16-byte key for both directions on both ends. Keys count for payloads from the call
// onwards, so this has to run before the first write. A failed ASSERT leaves only this helper, not
// the test that called it.
void yudpRelayEncrypt(const YSocketYUDPRelayEnds& ends)
{
    YSmartPtr<YData> key = YData::dataWithBytes("fedcba9876543210", 16);
    for (YSocketYUDP* socket : {ends.client.get(), ends.server.get()}) {
        ASSERT_EQ(socket->enableReadEncryption(key), 0);
        ASSERT_EQ(socket->enableWriteEncryption(key), 0);
    }
}

class YSocketYUDPLoss : public ::testing::TestWithParam<bool> {};

// 5% of all UDP dropped at random by nftables in a namespace of the test's own (on the way in:
// a drop on the way out would fail the send), and the relay reordering, duplicating and delaying
// what is left.
TEST_P(YSocketYUDPLoss, TransfersEndEqual)
{
    HALVANE_RUN_IN_NAMESPACES();
    HALVANE_REQUIRE_TOOL("python3");
    // A new network namespace starts with its loopback interface down, and the sockets and the
    // relay all talk over it.
    ASSERT_TRUE(halvane::test::sh("ip link set lo up"));
    // The random number runs from 0 to 99 and 0 to 4 are dropped. A packet comes in twice on its
    // way, at the relay and at the far end, so about 1 - 0.95 * 0.95 = 9.75% are lost in each
    // direction.
    ASSERT_TRUE(halvane::test::sh("nft add table ip hv && "
                                  "nft add chain ip hv in '{ type filter hook input priority 0; }' && "
                                  "nft add rule ip hv in ip protocol udp numgen random mod 100 '<' 5 drop"));
    TestDaemon relay("yudp-relay");
    YSocketYUDPRelayEnds ends;
    ASSERT_TRUE(yudpRelayConnect(&relay, {"71", "--reorder", "0.03", "--duplicate", "0.03", "--delay", "2"}, &ends));
    if (GetParam()) yudpRelayEncrypt(ends);
    const std::vector<uint8_t> fromClient = transferBytes(kYSocketYUDPRelayTransfer, 11);
    const std::vector<uint8_t> fromServer = transferBytes(kYSocketYUDPRelayTransfer, 12);
    auto clientOut = YSocketOutputStream::streamWithSocket(ends.client);
    auto serverOut = YSocketOutputStream::streamWithSocket(ends.server);
    auto clientIn = YSocketInputStream::streamWithSocket(ends.client);
    auto serverIn = YSocketInputStream::streamWithSocket(ends.server);
    // Both directions write and read at the same time: 8 MiB exceeds what the stream and the
    // receive window hold, so a write without a reader at the other end could not finish.
    auto writeClient = std::async(std::launch::async, [&] { return writeAll(clientOut, fromClient); });
    auto writeServer = std::async(std::launch::async, [&] { return writeAll(serverOut, fromServer); });
    auto readClient = std::async(std::launch::async, [&] { return readAll(clientIn, fromServer.size(), 60); });
    const std::vector<uint8_t> atServer = readAll(serverIn, fromClient.size(), 60);
    const std::vector<uint8_t> atClient = readClient.get();
    EXPECT_EQ(writeClient.get(), 0);
    EXPECT_EQ(writeServer.get(), 0);
    EXPECT_EQ(sha256(atServer.data(), atServer.size()), sha256(fromClient.data(), fromClient.size()));
    EXPECT_EQ(sha256(atClient.data(), atClient.size()), sha256(fromServer.data(), fromServer.size()));
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, YSocketYUDPLoss, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

// A close right after the last write, with a tenth of the data and acknowledgements lost either
// way: the peer still reads every byte, and then the end.
TEST(YSocketYUDPRelay, ThePeerReadsEverythingWrittenBeforeTheClose)
{
    HALVANE_REQUIRE_TOOL("python3");
    TestDaemon relay("yudp-relay");
    YSocketYUDPRelayEnds ends;
    ASSERT_TRUE(yudpRelayConnect(&relay, {"74", "--loss", "0.1"}, &ends));
    const std::vector<uint8_t> data = transferBytes(512 * 1024, 14);
    auto clientOut = YSocketOutputStream::streamWithSocket(ends.client);
    // The close runs on the writing thread as soon as writeAll returns, when the tail of the data
    // may still be unacknowledged. Only the linger in close gets that tail to the peer.
    auto writing = std::async(std::launch::async, [&] {
        const YResult written = writeAll(clientOut, data);
        ends.client->close();
        return written;
    });
    auto serverIn = YSocketInputStream::streamWithSocket(ends.server);
    const std::vector<uint8_t> received = readAll(serverIn, data.size(), 60);
    EXPECT_EQ(writing.get(), 0);
    EXPECT_EQ(sha256(received.data(), received.size()), sha256(data.data(), data.size())) << received.size() << " bytes";
    // The end is expected only after all the data has been read, because a socket closed by its
    // peer first gives what it had received.
    EXPECT_EQ(ends.server->pollReadWithTimeout(kBound), kYResultEOF);
    EXPECT_EQ(ends.server->state(), kYUDPSocketStateClosed);
}

// Reads a whole message, waiting at most the bound.
bool yudpRelayMessage(YSocketYUDP* socket, uint16_t* channel, std::string* bytes)
{
    uint32_t flags = 0;
    YSmartPtr<YMutableData> data;
    // The read comes first, so a message already there is taken without a wait. The limit on
    // rounds ends the loop even if the poll keeps succeeding and no message comes.
    for (int i = 0; i < 100; ++i) {
        if (socket->readMessage(channel, &flags, &data) == kYResultOK) {
            bytes->assign(static_cast<const char*>(data->bytes()), data->length());
            return true;
        }
        if (socket->pollReadWithTimeout(kBound) != kYResultOK) return false;
    }
    return false;
}

TEST(YSocketYUDPRelay, ALostMessageIsSkippedAndTheStreamGoesOn)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture log;
    TestDaemon relay("yudp-relay");
    YSocketYUDPRelayEnds ends;
    ASSERT_TRUE(yudpRelayConnect(&relay, {"72", "--drop-type", "9"}, &ends));
    ASSERT_EQ(ends.client->writeMessage(5, "lost", 4, 0), 0);
    const std::vector<uint8_t> data = transferBytes(20000, 13);
    uint64_t count = 0;
    // The 20000 bytes take at least 15 packets (14 of 1366 bytes and one of 876), sent after the
    // lost message, so the receiver has to get past the gap to deliver them.
    ASSERT_EQ(ends.client->sendTo(data.data(), data.size(), &count, nullptr), 0);
    auto serverIn = YSocketInputStream::streamWithSocket(ends.server);
    EXPECT_EQ(readAll(serverIn, data.size(), kBound), data);
    ASSERT_TRUE(relay.waitForText("events", "drop type 9 seq "));
    const std::string events = relay.readFile("events");
    // The number starts four characters after the start of "seq ", and stoi stops at the first
    // character that is not a digit.
    const int dropped = std::stoi(events.substr(events.find("seq ") + 4));
    // The newline ends the number, so that a shift to 12 cannot pass for a shift to 1.
    ASSERT_TRUE(relay.waitForText("events", "shift " + std::to_string(dropped) + "\n"));
    EXPECT_TRUE(log.waitForCount("YUDPRecvQueue", "got shiftSeqNum " + std::to_string(dropped), 1, kBound));
    // Messages after the lost one arrive, and nothing of it does.
    ASSERT_EQ(ends.client->writeMessage(6, "after", 5, 0), 0);
    uint16_t channel = 0;
    std::string bytes;
    ASSERT_TRUE(yudpRelayMessage(ends.server, &channel, &bytes));
    EXPECT_EQ(channel, 6);
    EXPECT_EQ(bytes, "after");
}

} // namespace
