// The VNC session's streams on their own: TLS layered once or twice keeps the connector's streams
// underneath as the counted ones, every stream is cancelled with the socket's output first, a
// dropped connection's streams end and are let go, and the statistics' text without a reader.

#include "Engine/RFB/Session/RFBConnectionStreams.h"

#include "Engine/RFB/Client/RFBClient.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using CancelOrder = std::vector<std::string>;

// Accepts every write and drops the bytes; what matters is the name it adds to the shared list
// when cancelled.
class OrderedOutput : public YOutputStream {
public:
    OrderedOutput(std::shared_ptr<CancelOrder> order, const char* name)
        : order_(std::move(order)), name_(name)
    {
    }
    YResult write(const void*, uint64_t) override { return kYResultOK; }
    void cancel() override
    {
        order_->push_back(name_);
        YOutputStream::cancel();
    }

private:
    std::shared_ptr<CancelOrder> order_;
    std::string name_;
};

// The input counterpart: it never delivers a byte, and its cancel goes into the same list, so the
// order across inputs and outputs can be compared.
class OrderedInput : public YInputStream {
public:
    OrderedInput(std::shared_ptr<CancelOrder> order, const char* name) : order_(std::move(order)), name_(name)
    {
    }
    YResult waitForBytes(double) override { return kYResultTimeout; }
    YResult read(void*, uint64_t, uint64_t* count) override
    {
        // The caller may pass no count.
        if (count) *count = 0;
        return kYResultSocketEmpty;
    }
    void cancel() override
    {
        order_->push_back(name_);
        YInputStream::cancel();
    }

private:
    std::shared_ptr<CancelOrder> order_;
    std::string name_;
};

struct Fixture {
    // Declared first because members are initialised in declaration order and each stream below
    // takes this pointer.
    std::shared_ptr<CancelOrder> order = std::make_shared<CancelOrder>();
    YSmartPtr<YInputStream> socketIn = YMake<OrderedInput>(order, "socket in");
    YSmartPtr<YOutputStream> socketOut = YMake<OrderedOutput>(order, "socket out");
    YSmartPtr<YOutputStream> buffer = YMake<OrderedOutput>(order, "buffer");
    YSmartPtr<YInputStream> tlsIn = YMake<OrderedInput>(order, "tls in");
    YSmartPtr<YOutputStream> tlsOut = YMake<OrderedOutput>(order, "tls out");

    // Returned by value, yet the result still refers to the fixture's own streams, so their
    // cancels land in `order`.
    RFBConnectionStreams layered()
    {
        RFBConnectionStreams streams;
        streams.attach(socketIn, socketOut);
        streams.setBuffered(buffer);
        streams.layerTLS(tlsIn, tlsOut);
        return streams;
    }
};
} // namespace

TEST(RFBConnectionStreams, TheConnectorsStreamsStayUnderTLSAsTheCountedOnes)
{
    Fixture f;
    RFBConnectionStreams streams;
    streams.attach(f.socketIn, f.socketOut);
    // Before any TLS layer the transport pair is empty, so the counted streams are simply the
    // attached ones.
    EXPECT_EQ(streams.countedInput(), f.socketIn.get());
    EXPECT_EQ(streams.countedOutput(), f.socketOut.get());
    streams.layerTLS(f.tlsIn, f.tlsOut);
    EXPECT_EQ(streams.input().get(), f.tlsIn.get());
    EXPECT_EQ(streams.countedInput(), f.socketIn.get());
    // By now input_ is "tls in"; if layerTLS refilled the pair on each call, that stream would be
    // counted instead of the socket's.
    streams.layerTLS(YMake<OrderedInput>(f.order, "inner in"), YMake<OrderedOutput>(f.order, "inner out"));
    EXPECT_EQ(streams.countedInput(), f.socketIn.get()) << "a second layer keeps the socket's streams";
    EXPECT_EQ(streams.countedOutput(), f.socketOut.get());
}

TEST(RFBConnectionStreams, EveryStreamIsCancelledWithTheSocketsOutputFirst)
{
    Fixture f;
    // The copy is cancelled rather than the original, as a caller does that copies under the
    // session mutex and cancels outside it.
    const RFBConnectionStreams copy = f.layered();
    copy.cancelAll();
    // The fixture sets no reader, so the list holds the four streams only. The comparison is
    // exact: a stream cancelled twice or left out fails too.
    EXPECT_EQ(*f.order, (CancelOrder{"socket out", "buffer", "tls out", "tls in"}));
}

TEST(RFBConnectionStreams, ADroppedConnectionsStreamsEndAndAreLetGo)
{
    Fixture f;
    RFBConnectionStreams streams = f.layered();
    streams.keepServerMessage(YString::stringWithUTF8String("Authentication failed"));
    streams.endStreams();
    EXPECT_EQ(*f.order, (CancelOrder{"socket out", "buffer", "tls out", "tls in"}));
    // With the transport pair cleared, countedInput falls back to input_, which endStreams cancels
    // but does not release.
    EXPECT_EQ(streams.countedInput(), f.tlsIn.get()) << "the socket's streams are let go";
    streams.drop();
    EXPECT_EQ(streams.input(), nullptr);
    EXPECT_EQ(streams.output(), nullptr);
    EXPECT_EQ(streams.buffered(), nullptr);
    ASSERT_TRUE(streams.keptServerMessage()) << "the server's last text outlives its connection";
    // Even a null reader clears the kept text, because setClient resets it unconditionally.
    streams.setClient(nullptr);
    EXPECT_EQ(streams.keptServerMessage(), nullptr) << "a new reader forgets it";
}

TEST(RFBConnectionStreams, TheStatisticsNeverClaimProtectionThatIsNotThere)
{
    Fixture f;
    RFBConnectionStreams streams;
    streams.attach(f.socketIn, f.socketOut);
    // The flag alone must not produce a TLS text: it only picks the wording once a TLS stream is
    // found, and the fixture's streams are plain ones.
    streams.setAnonymousTLS(true);
    EXPECT_STREQ(streams.encryptionText(false), "None");
    EXPECT_STREQ(streams.encryptionText(true), "SSH");
}
