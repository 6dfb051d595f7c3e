/*
 * Exercises a datagram stream over real loopback sockets, with the run loop pumped by the test
 * itself. A fixture wires a sending socket, a receiving socket, the stream and a recording
 * delegate together; a test starts the stream, sends, pumps until a condition holds and then reads
 * what the delegate collected. Whether the delegate asks for more from inside its own call decides
 * if delivery goes on.
 */
#include "ZoduDideruz/Sockets/YIOUDPStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"

#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

class Receiver : public YObject {
public:
    void got(YIOUDPStream* stream, YSocketEndpoint* sender, YData* data, YResult result)
    {
        if (result != 0) {
            errors.push_back(result);
            // Holds the verdict on the latest error only, so the error test also checks that
            // exactly one arrived.
            nullOnError = !sender && !data;
        } else {
            // The explicit length keeps an empty datagram as an empty string, and the bytes are
            // copied out of the buffer the stream will reuse.
            datagrams.emplace_back(static_cast<const char*>(data->bytes()), data->length());
            senderPort = sender ? sender->port() : -1;
        }
        if (rearm) stream->start(loop, YMakeSelectorMethod(this, &Receiver::got));
    }
    std::vector<std::string> datagrams;
    std::vector<YResult> errors;
    bool nullOnError = false, rearm = false;
    int64_t senderPort = 0;
    YRunLoop* loop = nullptr;
};

struct Fixture {
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<YSocketPosix> receiver = YSocketPosix::datagramSocketBoundTo(loopbackEndpoint(0));
    YSmartPtr<YSocketPosix> sender = YSocketPosix::datagramSocketBoundTo(loopbackEndpoint(0));
    // Built from `receiver`, so it must stay declared after it: members are initialised in
    // declaration order.
    YSmartPtr<YIOUDPStream> stream = YMake<YIOUDPStream>(receiver);
    YSmartPtr<Receiver> delegate = YMake<Receiver>();

    void send(const std::string& text)
    {
        uint64_t sent = 0;
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(sender->sendTo(text.data(), text.size(), &sent, receiver->localEndpoint()), 0);
    }
    void start() { stream->start(loop, YMakeSelectorMethod(delegate.get(), &Receiver::got)); }
};

TEST(YIOUDPStream, WithoutRearmingExactlyOneDatagramThenTheSourceGoes)
{
    Fixture f;
    LogCapture capture;
    f.start();
    EXPECT_EQ(f.loop->sourceCount(), 1);
    f.send("one");
    f.send("two");
    EXPECT_TRUE(pumpUntil([&] { return !f.stream->isRegistered(); }, kBound, f.loop));
    // Pumping on after the source has gone gives a wrong second delivery the chance to show.
    pumpPending(f.loop);
    EXPECT_EQ(f.delegate->datagrams, (std::vector<std::string>{"one"}));
    EXPECT_EQ(f.delegate->senderPort, f.sender->localEndpoint()->port());
    EXPECT_EQ(f.loop->sourceCount(), 0);
    EXPECT_TRUE(capture.contains("YIOUDPStream", 3, "removing source"));
    // Asking again delivers the one that waited.
    f.start();
    EXPECT_TRUE(pumpUntil([&] { return f.delegate->datagrams.size() == 2; }, kBound, f.loop));
    EXPECT_EQ(f.delegate->datagrams[1], "two");
}

TEST(YIOUDPStream, RearmingGetsEveryDatagramAndOversizedOnesAreDropped)
{
    Fixture f;
    LogCapture capture;
    f.delegate->rearm = true;
    f.delegate->loop = f.loop;
    f.start();
    f.send("a");
    // One byte over kDatagramCapacity, and the next exactly at it. Five sends thus give four
    // deliveries, and since only a delivery rearms, the drop must leave the request for a datagram
    // open.
    f.send(std::string(2049, 'x'));
    f.send(std::string(2048, 'y'));
    f.send("");
    f.send("z");
    EXPECT_TRUE(pumpUntil([&] { return f.delegate->datagrams.size() == 4; }, kBound, f.loop));
    pumpPending(f.loop);
    ASSERT_EQ(f.delegate->datagrams.size(), 4u);
    EXPECT_EQ(f.delegate->datagrams[0], "a");
    EXPECT_EQ(f.delegate->datagrams[1], std::string(2048, 'y'));
    EXPECT_EQ(f.delegate->datagrams[2], "");
    EXPECT_EQ(f.delegate->datagrams[3], "z");
    EXPECT_TRUE(capture.contains("YIOUDPStream", 3, "dropping a datagram longer than 2048 bytes"));
    EXPECT_TRUE(f.stream->isRegistered());
    f.stream->stop();
    EXPECT_EQ(f.loop->sourceCount(), 0);
}

TEST(YIOUDPStream, AnErrorReachesTheDelegateOnceWithNullSenderAndData)
{
    Fixture f;
    // A connected datagram socket learns of the closed port from the ICMP answer.
    int32_t closedPort = static_cast<int32_t>(f.sender->localEndpoint()->port());
    f.sender->close();
    ASSERT_EQ(f.receiver->connect(loopbackEndpoint(closedPort)), 0);
    uint64_t sent = 0;
    // A null endpoint sends to the connected peer, which is the port just closed.
    ASSERT_EQ(f.receiver->sendTo("ping", 4, &sent, nullptr), 0);
    f.start();
    EXPECT_TRUE(pumpUntil([&] { return !f.delegate->errors.empty(); }, kBound, f.loop));
    pumpPending(f.loop);
    ASSERT_EQ(f.delegate->errors.size(), 1u);
    EXPECT_EQ(f.delegate->errors[0], kYResultSocketConnectionRefused);
    EXPECT_TRUE(f.delegate->nullOnError);
    EXPECT_TRUE(f.delegate->datagrams.empty());
    EXPECT_EQ(f.loop->sourceCount(), 0);
}

} // namespace
