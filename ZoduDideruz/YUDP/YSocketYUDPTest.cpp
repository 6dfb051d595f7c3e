/*
 * Tests the socket on loopback against three kinds of partner: a second socket in the same
 * process, a peer program in another process, and a raw peer whose packets the test sends and
 * reads itself. The raw peer makes sequence numbers, packet types and sizes visible, and lets a
 * test hold back an answer to keep the client in one state. In pairs, the listener listens before
 * the client connects, and keys are set on both ends before the first byte is written. Large
 * transfers run on futures, because each direction needs its writer and its reader at work
 * together.
 */
#include "ZoduDideruz/YUDP/YSocketYUDP.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YUDPDestStream.h"
#include "ZoduDideruz/YUDP/YUDPSender.h"
#include "ZoduDideruz/YUDP/YUDPTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/YUDP/YUDPSocketFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace halvane::test::yudp;
using halvane::test::sockets::kBound;
using halvane::test::sockets::loopbackEndpoint;

// Eight times the receive capacity of 1048576 bytes, so a transfer can finish only if reading
// keeps opening the window again.
constexpr size_t kYSocketYUDPTestTransfer = 8 * 1024 * 1024;

// Members are destroyed in reverse order, so the listener, whose receiver the server shares, is
// the last to be released.
struct YSocketYUDPTestPair {
    YSmartPtr<YSocketYUDP> listener;
    YSmartPtr<YSocketYUDP> client;
    YSmartPtr<YSocketYUDP> server;
};

// Binds to a port the system chooses, which callers read back from localEndpoint. The backlog of
// 10 is the number that the backlog test counts against.
YSmartPtr<YSocketYUDP> yudpTestListener()
{
    YSmartPtr<YSocketYUDP> listener = YSocketYUDP::socketBoundTo(loopbackEndpoint(0));
    EXPECT_TRUE(listener);
    if (listener) EXPECT_EQ(listener->listen(10), 0);
    return listener;
}

// A connected pair on 127.0.0.1, connected and accepted with blocking calls.
YSocketYUDPTestPair yudpTestPair()
{
    YSocketYUDPTestPair pair;
    pair.listener = yudpTestListener();
    pair.client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    const auto to = loopbackEndpoint(int32_t(pair.listener->localEndpoint()->port()));
    // One thread can connect and then accept: the listener's receiver thread answers the request
    // and queues the new socket without any call to accept.
    EXPECT_EQ(pair.client->connectWithTimeout(to, kBound), 0);
    YSmartPtr<YSocket> accepted;
    EXPECT_EQ(pair.listener->acceptWithTimeout(&accepted, kBound), 0);
    pair.server = YCast<YSocketYUDP>(accepted.get());
    EXPECT_TRUE(pair.server);
    return pair;
}

// 8 MiB each way at once over socket streams; both ends must hold what the other sent.
void yudpTestTransferBothWays(YSocket* a, YSocket* b)
{
    // The two directions use different seeds, so bytes delivered to the wrong end would not match.
    const std::vector<uint8_t> fromA = transferBytes(kYSocketYUDPTestTransfer, 1);
    const std::vector<uint8_t> fromB = transferBytes(kYSocketYUDPTestTransfer, 2);
    auto inA = YSocketInputStream::streamWithSocket(a);
    auto outA = YSocketOutputStream::streamWithSocket(a);
    auto inB = YSocketInputStream::streamWithSocket(b);
    auto outB = YSocketOutputStream::streamWithSocket(b);
    // Two writers and two readers run at once, this thread being one of the readers. If both ends
    // wrote everything before reading, both could stop on full windows and wait for each other.
    auto writeA = std::async(std::launch::async, [&] { return writeAll(outA, fromA); });
    auto writeB = std::async(std::launch::async, [&] { return writeAll(outB, fromB); });
    auto readA = std::async(std::launch::async, [&] { return readAll(inA, fromB.size()); });
    const std::vector<uint8_t> gotB = readAll(inB, fromA.size());
    const std::vector<uint8_t> gotA = readA.get();
    EXPECT_EQ(writeA.get(), 0);
    EXPECT_EQ(writeB.get(), 0);
    // The lengths are checked first, so a short transfer is reported as such and not as a mere
    // difference of digests.
    ASSERT_EQ(gotB.size(), fromA.size());
    ASSERT_EQ(gotA.size(), fromB.size());
    EXPECT_EQ(sha256(gotB.data(), gotB.size()), sha256(fromA.data(), fromA.size()));
    EXPECT_EQ(sha256(gotA.data(), gotA.size()), sha256(fromB.data(), fromB.size()));
    // The totals cover the socket's whole life, so the pair must be fresh: bytes carried before
    // this transfer would be counted too. They count stream bytes once, so packets sent again must
    // not raise them.
    EXPECT_EQ(a->totalBytesRead(), fromB.size());
    EXPECT_EQ(a->totalBytesWritten(), fromA.size());
}

// The parameter is true for the run with encryption.
class YSocketYUDPTransfer : public ::testing::TestWithParam<bool> {};

TEST_P(YSocketYUDPTransfer, StreamsCarryEightMebibytesEachWay)
{
    YSocketYUDPTestPair pair = yudpTestPair();
    ASSERT_TRUE(pair.server);
    // The connection was made in clear. Both ends get the key before any data flows, since it
    // applies to payloads from this point on and a payload sent earlier would not be encrypted.
    if (GetParam()) {
        YSmartPtr<YData> key = YData::dataWithBytes("0123456789abcdef", 16);
        for (YSocketYUDP* socket : {pair.client.get(), pair.server.get()}) {
            ASSERT_EQ(socket->enableReadEncryption(key), 0);
            ASSERT_EQ(socket->enableWriteEncryption(key), 0);
        }
    }
    yudpTestTransferBothWays(pair.client, pair.server);
    // The transfer has been read in full at both ends, so nothing may be left waiting, while the
    // round trip, the rate and the sample time must have been measured by now.
    const YNetworkRateInfo rate = pair.client->rateInfo();
    EXPECT_GT(rate.roundTripMicroseconds, 0);
    EXPECT_GT(rate.bytesPerSecond, 0);
    EXPECT_EQ(rate.bytesWaiting, 0);
    EXPECT_GT(rate.sampleMicroseconds, 0);
}

// Bool() runs the suite for false and true, and the lambda turns the value into a readable ending
// of the test's name.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, YSocketYUDPTransfer, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

// Finds the peer program beside the running test binary, whatever the working directory is: a test
// at /build/bin/tests gives /build/bin/YUDPPeer.
std::string yudpTestPeerProgram()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "YUDPPeer").string();
}

// This end's half of the peer program's exchange: send, read, then "D" both ways.
void yudpTestExchangeWithPeer(YSocketYUDP* socket, halvane::test::TestDaemon* peer, uint32_t ourSeed, uint32_t peerSeed)
{
    // What the peer sends is computed here from its seed, so the expected bytes never have to pass
    // between the processes by another way.
    const std::vector<uint8_t> sent = transferBytes(kYSocketYUDPTestTransfer, ourSeed);
    const std::vector<uint8_t> expected = transferBytes(kYSocketYUDPTestTransfer, peerSeed);
    auto input = YSocketInputStream::streamWithSocket(socket);
    auto output = YSocketOutputStream::streamWithSocket(socket);
    // Writing goes on in the background while this thread reads, because the peer sends its own 8
    // MiB at the same time.
    auto writing = std::async(std::launch::async, [&] { return writeAll(output, sent); });
    const std::vector<uint8_t> received = readAll(input, expected.size());
    EXPECT_EQ(writing.get(), 0);
    EXPECT_EQ(sha256(received.data(), received.size()), sha256(expected.data(), expected.size()));
    // The "D" goes out only once this end has read all the data and written its own. Waiting for
    // the peer's "D" keeps this socket open until the peer has got that far too.
    ASSERT_EQ(output->write("D", 1), 0);
    EXPECT_EQ(readAll(input, 1), std::vector<uint8_t>{'D'});
    // This end cannot see what the peer received, so the count and digest in the peer's log stand
    // as proof for the outgoing direction.
    EXPECT_TRUE(peer->waitForText("output.log", "received " + std::to_string(sent.size()) + " " +
                                                    sha256(sent.data(), sent.size())))
        << peer->output();
}

TEST(YSocketYUDP, EightMebibytesEachWayWithAPeerProgram)
{
    const std::string size = std::to_string(kYSocketYUDPTestTransfer);
    {
        // The program listens; this end connects, in clear.
        halvane::test::TestDaemon peer("yudp-peer");
        // The 21 is the seed of the bytes the program sends and must equal the last argument of
        // the exchange below.
        ASSERT_EQ(peer.start({yudpTestPeerProgram(), "listen", size, "21"}, 0), "");
        YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
        ASSERT_EQ(client->connectWithTimeout(loopbackEndpoint(peer.port()), kBound), 0);
        yudpTestExchangeWithPeer(client, &peer, 20, 21);
    }
    {
        // This end listens and accepts; the program connects, and both encrypt with one key.
        YSmartPtr<YSocketYUDP> listener = yudpTestListener();
        const std::string port = std::to_string(listener->localEndpoint()->port());
        halvane::test::TestDaemon peer("yudp-peer");
        peer.writeFile("port", "0\n");
        // The program gets its key as text on the command line; it has to be the same 16 bytes
        // that are set on the accepted socket below.
        ASSERT_EQ(peer.start({yudpTestPeerProgram(), "connect", port, size, "23", "0123456789abcdef"}, 0), "");
        YSmartPtr<YSocket> accepted;
        ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
        YSmartPtr<YSocketYUDP> server = YCast<YSocketYUDP>(accepted.get());
        YSmartPtr<YData> key = YData::dataWithBytes("0123456789abcdef", 16);
        ASSERT_EQ(server->enableReadEncryption(key), 0);
        ASSERT_EQ(server->enableWriteEncryption(key), 0);
        yudpTestExchangeWithPeer(server, &peer, 22, 23);
    }
}

// A client connected to a raw peer that answered its first request.
YSmartPtr<YSocketYUDP> yudpTestClientOf(RawPeer* peer)
{
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    // The connect must not block: the answer comes from this same thread a few lines further down,
    // so a blocking connect would wait for it in vain.
    EXPECT_EQ(client->connect(peer->endpoint()), kYResultSocketInProgress);
    YUDPPacket request;
    EXPECT_TRUE(peer->receiveType(kYUDPPacketConnectRequest, &request));
    // The request offers the whole of kReceiveCapacity as the first receive window.
    EXPECT_EQ(request.receiveWindow, 1048576u);
    // The answer goes back to the address the request came from, as the client never bound to a
    // port that the test could know beforehand.
    peer->sendBytes(controlBytes(kYUDPPacketConnectAccept), peer->from());
    EXPECT_EQ(client->waitForConnect(kBound), 0);
    return client;
}

// The raw peer never answers, so the client stays in the connecting state from the first connect
// to the end of the test.
TEST(YSocketYUDP, OperationsItDoesNotOfferAndASecondConnect)
{
    RawPeer peer;
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    EXPECT_EQ(client->state(), kYUDPSocketStateNew);
    EXPECT_STREQ(client->description()->UTF8String(), "YSocketYUDP");
    // Before connect there is nothing to send to, and the answer is -1 rather than -101, which
    // would invite a retry. The count pointer may be null here.
    EXPECT_EQ(client->sendTo("x", 1, nullptr, nullptr), -1);
    EXPECT_EQ(client->connect(peer.endpoint()), kYResultSocketInProgress);
    // Only a new socket may connect. The second attempt fails without disturbing the first, as the
    // state below shows.
    EXPECT_EQ(client->connect(peer.endpoint()), -1);
    EXPECT_EQ(client->state(), kYUDPSocketStateConnecting);
    EXPECT_EQ(client->listen(10), -1);
    // The count starts at 5 so that the check after the refused read proves it was set to 0 and
    // not just left alone.
    uint64_t count = 5;
    char byte = 0;
    EXPECT_EQ(client->bind(peer.endpoint()), -7);
    EXPECT_EQ(client->read(&byte, 1, &count, nullptr), -7);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(client->write(&byte, 1, &count, nullptr), -7);
    EXPECT_EQ(client->setTTL(3), -7);
    bool readable = true, writable = true;
    EXPECT_EQ(client->waitReadableOrWritable(&readable, &writable, 1), -1);
    // While connecting nothing is writable yet.
    EXPECT_EQ(client->pollWriteWithTimeout(0), kYResultSocketInProgress);
    EXPECT_EQ(client->pollEvents(kYRunLoopEventRead | kYRunLoopEventWrite), kYRunLoopEventError);
    // Callers look these interfaces up at run time, so cast() has to answer for the four checked
    // here; deriving from them is not enough.
    EXPECT_NE(YCastPtr<MMultichannelSource>(client.get()), nullptr);
    EXPECT_NE(YCastPtr<MMultichannelDest>(client.get()), nullptr);
    EXPECT_NE(YCastPtr<MNetworkRateInfo>(client.get()), nullptr);
    EXPECT_NE(YCastPtr<MRunLoopSourcePoll>(client.get()), nullptr);
}

TEST(YSocketYUDP, RejectAndRepeatedRequests)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon refuser("yudp-fixture");
    ASSERT_EQ(refuser.start({"python3", peerScript("yudp_fixture.py"), "reject"}, 0), "");
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connect(loopbackEndpoint(refuser.port())), kYResultSocketInProgress);
    EXPECT_EQ(client->waitForConnect(kBound), kYResultSocketConnectionRefused);
    EXPECT_EQ(client->state(), kYUDPSocketStateFailed);
    // The failed state is final and keeps its error: asking for it does not clear it, and the
    // waits below answer with it at once even though their time-out is 0.
    EXPECT_EQ(client->pendingSocketError(), kYResultSocketConnectionRefused);
    EXPECT_EQ(client->pollReadWithTimeout(0), kYResultSocketConnectionRefused);
    // A wait for writing that starts in the failed state hears the failure too.
    EXPECT_EQ(client->pollWriteWithTimeout(0), kYResultSocketConnectionRefused);

    // The listener makes one socket for a requester however often it asks, and accepts it again.
    YSmartPtr<YSocketYUDP> listener = yudpTestListener();
    const auto to = loopbackEndpoint(int32_t(listener->localEndpoint()->port()));
    RawPeer requester;
    requester.sendBytes(controlBytes(kYUDPPacketConnectRequest, 1), to);
    YUDPPacket accept;
    ASSERT_TRUE(requester.receiveType(kYUDPPacketConnectAccept, &accept));
    // The repeat arrives while the first socket still waits to be accepted, as happens when an
    // accept packet is lost on the way. It must be answered like the first.
    requester.sendBytes(controlBytes(kYUDPPacketConnectRequest, 2), to);
    ASSERT_TRUE(requester.receiveType(kYUDPPacketConnectAccept, &accept));
    EXPECT_EQ(accept.receiveWindow, 1048576u);
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
    EXPECT_EQ(YCast<YSocketYUDP>(accepted.get())->state(), kYUDPSocketStateConnected);
    EXPECT_EQ(accepted->peerEndpoint()->port(), requester.endpoint()->port());
    // After one accept the list is empty, which shows that the repeated request made no second
    // socket. An empty list gives -1 at once, since accept itself does not wait.
    EXPECT_EQ(listener->accept(&accepted), -1);
}

TEST(YSocketYUDP, AFullBacklogRejectsNewRequestersButNotKnownOnes)
{
    YSmartPtr<YSocketYUDP> listener = yudpTestListener();
    const auto to = loopbackEndpoint(int32_t(listener->localEndpoint()->port()));
    // The peers are kept until the end, so their sockets stay open and each requester keeps an
    // endpoint of its own.
    std::vector<std::unique_ptr<RawPeer>> flood;
    // Fourteen requests meet a backlog of 10: those numbered 0 to 9 are accepted and 10 to 13
    // rejected. Waiting for each answer before the next request fixes the order in which the
    // listener sees them.
    for (int i = 0; i < 14; ++i) {
        flood.push_back(std::make_unique<RawPeer>());
        flood.back()->sendBytes(controlBytes(kYUDPPacketConnectRequest, 1), to);
        YUDPPacket answer;
        ASSERT_TRUE(flood.back()->receive(&answer));
        EXPECT_EQ(answer.type, i < 10 ? kYUDPPacketConnectAccept : kYUDPPacketConnectReject) << i;
    }
    // A requester that was accepted asks again: its accept again, not a reject.
    flood[3]->sendBytes(controlBytes(kYUDPPacketConnectRequest, 2), to);
    YUDPPacket answer;
    ASSERT_TRUE(flood[3]->receive(&answer));
    EXPECT_EQ(answer.type, kYUDPPacketConnectAccept);
    // Taking one off the list makes room for one more.
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->accept(&accepted), 0);
    // Number 12 was rejected above. With nine sockets left waiting its new request takes the tenth
    // place, so an earlier reject does not bar an endpoint.
    flood[12]->sendBytes(controlBytes(kYUDPPacketConnectRequest, 2), to);
    ASSERT_TRUE(flood[12]->receive(&answer));
    EXPECT_EQ(answer.type, kYUDPPacketConnectAccept);
}

TEST(YSocketYUDP, SendToTakesAllBelowTheLimitAndNothingAtIt)
{
    RawPeer peer;
    YSmartPtr<YSocketYUDP> client = yudpTestClientOf(&peer);
    // The peer acknowledges nothing: the sender takes no more than its first window.
    const std::vector<uint8_t> bytes = transferBytes(131072 + 20000, 3);
    uint64_t count = 0;
    // The limit looks at what the stream already holds, not at what is added, so an empty stream
    // takes all 151072 bytes. The surplus of 20000 keeps it full after the sender takes its first
    // packets: 14 of 1366 bytes would leave 131948, still over 131072.
    ASSERT_EQ(client->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
    EXPECT_EQ(count, bytes.size());
    // At the limit even a single byte is refused: the answer is -101 and the count goes back to 0,
    // so a caller knows that nothing was taken.
    EXPECT_EQ(client->sendTo(bytes.data(), 1, &count, nullptr), kYResultSocketInProgress);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(client->pollWriteWithTimeout(0), kYResultSocketInProgress);
    EXPECT_EQ(client->pollEvents(kYRunLoopEventWrite), 0);
    YUDPPacket data;
    ASSERT_TRUE(peer.receiveType(kYUDPPacketData, &data));
    // Numbering starts at 1 with the first data packet; the connection packets do not use up a
    // number.
    EXPECT_EQ(data.sequenceNumber, 1);
    EXPECT_EQ(data.channel, 0);
    // A full data packet carries 1366 bytes of stream, six fewer than the maximum packet size of
    // 1372.
    EXPECT_EQ(data.payloadLength, 1366u);
    EXPECT_EQ(std::vector<uint8_t>(data.payload, data.payload + 1366),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1366));
}

TEST(YSocketYUDP, CloseEndsWaitsAndThePeerSeesTheEnd)
{
    YSocketYUDPTestPair pair = yudpTestPair();
    ASSERT_TRUE(pair.server);
    auto waiting = std::async(std::launch::async, [&] { return pair.client->pollReadWithTimeout(kBound); });
    // The waiter is in its wait or about to enter it: either way the close ends it.
    pair.client->close();
    // The socket's own close reports cancelled, now and on later waits, while the peer below hears
    // the end of the stream. Callers can tell the two apart by the code.
    EXPECT_EQ(waiting.get(), kYResultCancelled);
    EXPECT_EQ(pair.client->pollReadWithTimeout(1), kYResultCancelled);
    EXPECT_EQ(pair.client->pollWriteWithTimeout(1), kYResultCancelled);
    EXPECT_EQ(pair.client->state(), kYUDPSocketStateClosed);
    EXPECT_EQ(pair.server->pollReadWithTimeout(kBound), kYResultEOF);
    EXPECT_EQ(pair.server->pollWriteWithTimeout(kBound), kYResultEOF);
    char byte = 0;
    uint64_t count = 0;
    EXPECT_EQ(pair.server->receiveFrom(&byte, 1, &count, nullptr), -1);
    // A closed socket reports the end event alone, without read or write, although both were asked
    // for.
    EXPECT_EQ(pair.server->pollEvents(kYRunLoopEventRead | kYRunLoopEventWrite), kYRunLoopEventEnd);
}

TEST(YSocketYUDP, PollEventsOfAConnectedSocketAndAListener)
{
    YSocketYUDPTestPair pair = yudpTestPair();
    ASSERT_TRUE(pair.server);
    // An idle connection can be written to but has nothing to read.
    EXPECT_EQ(pair.client->pollEvents(kYRunLoopEventRead | kYRunLoopEventWrite), kYRunLoopEventWrite);
    EXPECT_EQ(pair.listener->pollEvents(kYRunLoopEventRead), 0);
    uint64_t count = 0;
    ASSERT_EQ(pair.server->sendTo("hello", 5, &count, nullptr), 0);
    // The bytes arrive on the receiver's thread, so the test waits for them before it looks at the
    // events.
    ASSERT_EQ(pair.client->pollReadWithTimeout(kBound), 0);
    // Read is 1 and write is 2, so 3 means that both are ready.
    EXPECT_EQ(pair.client->pollEvents(kYRunLoopEventRead | kYRunLoopEventWrite), 3);
    char text[8] = {};
    ASSERT_EQ(pair.client->receiveFrom(text, sizeof text, &count, nullptr), 0);
    EXPECT_EQ(std::string(text, count), "hello");
    EXPECT_EQ(pair.client->pollEvents(kYRunLoopEventRead), 0);
    // An open connection without data answers that it is empty, which is not the same as the end:
    // a reader should wait and try again.
    EXPECT_EQ(pair.client->receiveFrom(text, sizeof text, &count, nullptr), kYResultSocketEmpty);

    RawPeer another;
    another.sendBytes(controlBytes(kYUDPPacketConnectRequest, 1), pair.listener->localEndpoint());
    // For a listener, readable means that a socket waits to be accepted. The request alone brings
    // that about; the requester does not have to read its answer.
    ASSERT_EQ(pair.listener->pollReadWithTimeout(kBound), 0);
    EXPECT_EQ(pair.listener->pollEvents(kYRunLoopEventRead), kYRunLoopEventRead);
}

// Records the outcomes a run loop reports.
class YSocketYUDPTestRecorder : public YObject {
public:
    void connected(YSocket*, YResult result)
    {
        connectResult = result;
        ++connects;
    }
    void accepted(YServerSocket*, YResult result, YSocket* socket)
    {
        acceptResult = result;
        // The smart pointer keeps the accepted socket alive after the callback returns, for the
        // transfer that follows.
        acceptedSocket = socket;
        ++accepts;
    }
    int connects = 0, accepts = 0;
    // The results start at 1, which is not success, so a callback that never ran cannot pass for
    // one that reported 0.
    YResult connectResult = 1, acceptResult = 1;
    YSmartPtr<YSocket> acceptedSocket;
};

TEST(YSocketYUDP, ConnectAndAcceptOnARunLoop)
{
    auto loop = YRunLoop::create();
    auto recorder = YMake<YSocketYUDPTestRecorder>();
    YSmartPtr<YSocketYUDP> listener = yudpTestListener();
    ASSERT_EQ(listener->acceptAsync(loop, YMakeSelectorMethod(recorder.get(), &YSocketYUDPTestRecorder::accepted),
                                    "YSocketYUDP test accept"),
              0);
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    const auto to = loopbackEndpoint(int32_t(listener->localEndpoint()->port()));
    ASSERT_EQ(client->connectAsync(loop, to, YMakeSelectorMethod(recorder.get(), &YSocketYUDPTestRecorder::connected),
                                   "YSocketYUDP test connect"),
              kYResultSocketInProgress);
    // Either callback may come first, so the loop is pumped until both have run.
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return recorder->connects > 0 && recorder->accepts > 0; }, kBound, loop));
    EXPECT_EQ(recorder->connectResult, 0);
    EXPECT_EQ(recorder->acceptResult, 0);
    ASSERT_TRUE(recorder->acceptedSocket);
    // Each of the two calls reports once and then takes its source off the loop; a source left
    // behind would show in this count.
    EXPECT_EQ(loop->sourceCount(), 0);
    // The sockets made on the loop now work with blocking streams on other threads, without the
    // loop being pumped.
    yudpTestTransferBothWays(client, recorder->acceptedSocket);

    // An asynchronous connect that is refused reports the refusal.
    RawPeer refuser;
    YSmartPtr<YSocketYUDP> refused = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    ASSERT_EQ(refused->connectAsync(loop, refuser.endpoint(),
                                    YMakeSelectorMethod(recorder.get(), &YSocketYUDPTestRecorder::connected), nullptr),
              kYResultSocketInProgress);
    YUDPPacket request;
    ASSERT_TRUE(refuser.receiveType(kYUDPPacketConnectRequest, &request));
    refuser.sendBytes(controlBytes(kYUDPPacketConnectReject), refuser.from());
    // The successful connect above already counted one, so the refusal is the second callback.
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return recorder->connects > 1; }, kBound, loop));
    EXPECT_EQ(recorder->connectResult, kYResultSocketConnectionRefused);
}

TEST(YSocketYUDP, TheConnectorMakesYUDPSocketsThroughTheFactory)
{
    YSmartPtr<YSocketYUDP> listener = yudpTestListener();
    auto connector = YSocketConnector::connector();
    auto factory = YMake<YUDPSocketFactory>();
    auto destination = YHostEndpoint::endpointWithHost(YString::stringWithUTF8String("127.0.0.1"),
                                                       int32_t(listener->localEndpoint()->port()));
    ASSERT_EQ(connector->connect(destination, factory, kBound), 0);
    // The factory alone decides what kind of socket the connector makes; the cast proves that this
    // one came from it.
    YSmartPtr<YSocketYUDP> socket = YCast<YSocketYUDP>(connector->socket().get());
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->state(), kYUDPSocketStateConnected);
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
    ASSERT_EQ(connector->outputStream()->write("over the connector", 18), 0);
    auto input = YSocketInputStream::streamWithSocket(accepted);
    const std::vector<uint8_t> got = readAll(input, 18, kBound);
    EXPECT_EQ(std::string(got.begin(), got.end()), "over the connector");
}

TEST(YSocketYUDP, MessagesArriveWholeWithTheirChannels)
{
    YSocketYUDPTestPair pair = yudpTestPair();
    ASSERT_TRUE(pair.server);
    // The lengths cover one byte, exactly one full fragment of 1365 bytes, and 3000 bytes, which
    // need three. Channel 300 does not fit into 8 bits, and 65535 is the highest that 16 bits can
    // hold.
    const struct {
        uint16_t channel;
        size_t length;
    } messages[] = {{7, 1}, {300, 1365}, {65535, 3000}};
    for (const auto& message : messages) {
        const std::vector<uint8_t> bytes = transferBytes(message.length, message.channel);
        ASSERT_EQ(pair.client->writeMessage(message.channel, bytes.data(), bytes.size(), 0), 0);
        // One poll is followed by one read, so the socket must become readable only when the
        // message is whole, even when it came in three fragments.
        ASSERT_EQ(pair.server->pollReadWithTimeout(kBound), 0) << message.length;
        uint16_t channel = 0;
        // The flags start at 9 to prove that the read sets them to 0.
        uint32_t flags = 9;
        YSmartPtr<YMutableData> data;
        ASSERT_EQ(pair.server->readMessage(&channel, &flags, &data), 0);
        EXPECT_EQ(channel, message.channel);
        EXPECT_EQ(flags, 0u);
        ASSERT_EQ(data->length(), bytes.size());
        EXPECT_EQ(std::memcmp(data->bytes(), bytes.data(), bytes.size()), 0);
    }
    uint16_t channel = 0;
    uint32_t flags = 0;
    YSmartPtr<YMutableData> data;
    EXPECT_EQ(pair.server->readMessage(&channel, &flags, &data), kYResultSocketEmpty);
}

TEST(YSocketYUDP, FragmentsAndPriorityOnTheWire)
{
    RawPeer peer;
    // The client is connected by hand here because the streams must be filled before the peer
    // accepts, and the helper would return only after that.
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connect(peer.endpoint()), kYResultSocketInProgress);
    // Both streams hold bytes before the first round: the one of priority 9 goes first.
    auto low = YCast<YUDPDestStream>(client->destStreamForChannel(1).get());
    auto high = YCast<YUDPDestStream>(client->destStreamForChannel(2).get());
    ASSERT_TRUE(low && high);
    high->setPriority(9);
    const std::vector<uint8_t> bytes = transferBytes(3000, 5);
    // Streams take bytes while the socket is still connecting and hold them until the accept
    // arrives. The low stream is written first, so the order on the wire shows the priority at
    // work and not the order of the writes.
    ASSERT_EQ(low->write(bytes.data(), 1500), 0);
    ASSERT_EQ(high->write(bytes.data(), 1500), 0);
    YUDPPacket request;
    ASSERT_TRUE(peer.receiveType(kYUDPPacketConnectRequest, &request));
    peer.sendBytes(controlBytes(kYUDPPacketConnectAccept), peer.from());
    ASSERT_EQ(client->waitForConnect(kBound), 0);
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    for (int i = 0; i < 4; ++i) {
        YUDPPacket data;
        ASSERT_TRUE(peer.receiveType(kYUDPPacketData, &data));
        seen.emplace_back(data.channel, data.payloadLength);
    }
    // The pairs are channel and payload length. Each stream of 1500 bytes splits into 1366 and
    // 134, and channel 2 is sent to its end before channel 1 begins.
    const std::vector<std::pair<uint16_t, uint32_t>> order = {{2, 1366}, {2, 134}, {1, 1366}, {1, 134}};
    EXPECT_EQ(seen, order);

    // A message of 3000 bytes goes as 1365, 1365 and 270 with consecutive numbers: the peer
    // acknowledges the data first, so that the window has room.
    peer.sendBytes(ackBytes(4, 0, 1048576), peer.from());
    ASSERT_EQ(client->writeMessage(40, bytes.data(), bytes.size(), 0), 0);
    std::vector<std::vector<uint32_t>> fragments;
    // The inner loop passes over packets that are not messages, such as data sent again before the
    // acknowledgement reached the client.
    for (int i = 0; i < 3; ++i) {
        YUDPPacket fragment;
        do
            ASSERT_TRUE(peer.receive(&fragment));
        while (!YUDPPacket::isMessage(fragment.type));
        fragments.push_back({fragment.type, fragment.sequenceNumber, fragment.channel, fragment.payloadLength});
    }
    // The columns are type, sequence number, channel and length. Types 6, 7 and 8 mark the first,
    // middle and last fragment. The numbers go on at 5 after the four data packets, so streams and
    // messages share one sequence.
    const std::vector<std::vector<uint32_t>> expected = {{6, 5, 40, 1365}, {7, 6, 40, 1365}, {8, 7, 40, 270}};
    EXPECT_EQ(fragments, expected);
}

} // namespace
