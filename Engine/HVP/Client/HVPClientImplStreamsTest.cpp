// The client core's streams on their own, over streams in memory with the client's mutex held as
// the client holds it: the framing before and after a 1.3 agent, broken and short frames, the lock
// let go around every read, write and connect so that a cancel gets in (and is what the caller
// then hears of), a cancel taken once, and stream encryption under the hub's key.

#include "Engine/HVP/Client/HVPClientImplStreams.h"

#include "Engine/HVP/HVPTestStreams.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The value fits in one byte, so a message of this type without a body is 21 00 00 00 in legacy
// framing: two bytes of type, then two of length.
constexpr uint32_t kHVPClientImplStreamsTestType = 0x21;

YSmartPtr<YData> HVPClientImplStreamsTestData(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// Copies the bytes out, so the result stays valid when the next message is read into the same
// buffer.
std::vector<uint8_t> HVPClientImplStreamsTestBody(const YMutableData* buffer)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer->bytes());
    return std::vector<uint8_t>(bytes, bytes + buffer->length());
}

// Joins the writes in order, so that a check of the bytes does not depend on how many write calls
// a frame was split into.
std::vector<uint8_t> HVPClientImplStreamsTestJoined(const std::vector<std::vector<uint8_t>>& writes)
{
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& write : writes)
        all.insert(all.end(), write.begin(), write.end());
    return all;
}

// Runs the check on a thread of its own whenever the client's streams block in it, so the check
// sees whether the lock was let go.
class HVPClientImplStreamsTestInput : public YDataInputStream {
public:
    std::function<void()> duringRead;

    // Only readFully is hooked, so the check sees just the reads that go through it.
    YResult readFully(void* buffer, uint64_t length, uint64_t* count) override
    {
        // The join finishes the check before any byte is delivered, so what the check records
        // needs no lock of its own.
        if (duringRead) std::thread(duringRead).join();
        return YDataInputStream::readFully(buffer, length, count);
    }
};

class HVPClientImplStreamsTestOutput : public HVPTestOutput {
public:
    std::function<void()> duringWrite;

    // The hook runs before the bytes are recorded, and the write then goes ahead with its own
    // answer, even if the hook cancelled the client.
    YResult write(const void* bytes, uint64_t length) override
    {
        if (duringWrite) std::thread(duringWrite).join();
        return HVPTestOutput::write(bytes, length);
    }
};

class HVPClientImplStreamsTestSocket : public HVPTestSocketBase {
public:
    std::function<void()> duringConnect;
    YResult answer = kYResultOK;

    // The endpoint is ignored, which lets the tests pass null for it. The set answer is returned
    // whatever the hook did, so a failure that differs from it must come from the streams.
    YResult connectWithTimeout(const YSocketEndpoint*, double timeout) override
    {
        timeoutSeen = timeout;
        if (duringConnect) std::thread(duringConnect).join();
        return answer;
    }
    // Starts at 0, so a connect that was never made cannot pass for one with the 60-second
    // time-out.
    double timeoutSeen = 0;
};

class HVPClientImplStreamsTest : public ::testing::Test {
protected:
    // The test's thread owns the mutex for the whole body, as the streams require of their caller.
    // Each blocking call must take it again before returning, or the unlock in TearDown would have
    // no lock to match.
    void SetUp() override { mutex.lock(); }
    void TearDown() override { mutex.unlock(); }

    // Replaces the data of the one input object, so hooks already set on it stay. No key is
    // passed, and the frames are read as plain bytes.
    void give(const std::vector<uint8_t>& bytes)
    {
        input->setData(HVPClientImplStreamsTestData(bytes).get());
        streams.setStreams(input.get(), output.get(), nullptr);
    }
    // Whether another thread can take the lock now (it gives it back at once).
    bool lockIsFree()
    {
        // The answer holds for that moment only. It can be relied on inside a hook because the
        // test's thread is then waiting in the join and cannot take or release the lock.
        const bool free = mutex.try_lock();
        if (free) mutex.unlock();
        return free;
    }
    // What the client's cancel does, from another thread, on the streams given. The lock must be
    // free then (the caller let go of it), so it is only tried: a lock still held fails the test
    // instead of hanging it.
    void cancelElsewhere(HVPClientImplStreams* target)
    {
        if (!mutex.try_lock()) {
            ADD_FAILURE() << "the lock was held during the blocking call";
            return;
        }
        // What is to be ended is collected but never ended here, so the streams go on working. The
        // -3 a caller then gets comes from the mark alone, not from a stream that failed.
        HVPClientImplStreams::Ends ends;
        target->markCancelled(&ends);
        mutex.unlock();
    }

    // Declared before the streams, which keep a reference to it, so it is built first and
    // destroyed last.
    YMutexInline mutex;
    HVPClientImplStreams streams{mutex, this};
    YSmartPtr<HVPClientImplStreamsTestInput> input = YMake<HVPClientImplStreamsTestInput>();
    YSmartPtr<HVPClientImplStreamsTestOutput> output = YMake<HVPClientImplStreamsTestOutput>();
};

} // namespace

TEST_F(HVPClientImplStreamsTest, LegacyHeaderUntilA13Agent)
{
    // 34 12 is type 0x1234 and 03 00 is a length of 3, so exactly the three letters land in the
    // receive buffer.
    give({0x34, 0x12, 0x03, 0x00, 'a', 'b', 'c'});
    uint32_t type = 0;
    ASSERT_EQ(streams.readMessage(&type), 0);
    EXPECT_EQ(type, 0x1234u) << "type and length are little-endian";
    EXPECT_EQ(HVPClientImplStreamsTestBody(streams.receiveBuffer()), (std::vector<uint8_t>{'a', 'b', 'c'}));

    ASSERT_EQ(streams.writeMessage(kHVPClientImplStreamsTestType, nullptr), 0);
    EXPECT_EQ(HVPClientImplStreamsTestJoined(output->writes()),
              (std::vector<uint8_t>{0x21, 0x00, 0x00, 0x00}));

    struct Case {
        HVPVersion version;
        bool varint;
    };
    // The cases sit on both sides of the limit. 1.2.9 is just below it and 1.3.0 is the first
    // inside. 0.9.9 fails if the minor number alone is compared, and 2.0.0 fails if a minor of at
    // least 3 is asked of every major.
    const Case cases[] = {{{0, 9, 9}, false}, {{1, 2, 9}, false}, {{1, 3, 0}, true}, {{2, 0, 0}, true}};
    for (const Case& entry : cases) {
        YMutexInline caseMutex;
        // Declared between the mutex and the streams, so the streams are destroyed with the lock
        // held and the mutex goes last.
        std::lock_guard<YMutexInline> lock(caseMutex);
        HVPClientImplStreams framed(caseMutex, this);
        YSmartPtr<HVPTestOutput> written = YMake<HVPTestOutput>();
        framed.setStreams(nullptr, written.get(), nullptr);
        framed.enterVarintFraming(entry.version);
        ASSERT_EQ(framed.writeMessage(kHVPClientImplStreamsTestType, nullptr), 0);
        // Varint framing is recognised here only as anything other than the four legacy bytes; the
        // next test checks its content by reading a frame back.
        const bool legacy =
            HVPClientImplStreamsTestJoined(written->writes()) == std::vector<uint8_t>{0x21, 0, 0, 0};
        EXPECT_EQ(!legacy, entry.varint) << entry.version.major << "." << entry.version.minor;
    }
}

TEST_F(HVPClientImplStreamsTest, VarintFramesReadBackAsWritten)
{
    streams.setStreams(nullptr, output.get(), nullptr);
    // Written as for 1.4 and read as for 1.3 below: both versions must give the same framing.
    streams.enterVarintFraming({1, 4, 0});
    HVPC_RelayRequest request;
    request.inPlace = 1;
    request.port = 5901;
    // The type needs two bytes, so a frame that kept only the low one would read back as 0x34.
    ASSERT_EQ(streams.writeMessage(0x1234, &request), 0);
    const std::vector<uint8_t> frame = HVPClientImplStreamsTestJoined(output->writes());

    HVPClientImplStreams reader(mutex, this);
    YSmartPtr<YDataInputStream> source =
        YDataInputStream::inputStreamWithData(HVPClientImplStreamsTestData(frame).get());
    reader.setStreams(source.get(), nullptr, nullptr);
    reader.enterVarintFraming({1, 3, 0});
    uint32_t type = 0;
    ASSERT_EQ(reader.readMessage(&type), 0);
    EXPECT_EQ(type, 0x1234u);
    HVPC_RelayRequest decoded;
    YReadByteBuffer body(reader.receiveBuffer()->bytes(), reader.receiveBuffer()->length());
    ASSERT_GE(decoded.decode(&body), 0);
    EXPECT_EQ(decoded.inPlace, 1);
    EXPECT_EQ(decoded.port, 5901);
}

TEST_F(HVPClientImplStreamsTest, BrokenAndShortFramesFail)
{
    struct Case {
        const char* what;
        bool varint;
        std::vector<uint8_t> bytes;
    };
    // The first case has three of the four header bytes; the second promises five body bytes and
    // brings one. Every 0xFF has the continuation bit set, and a 64-bit varint takes at most ten
    // bytes, so twelve exceed any valid length. In the fourth, 0x08 announces eight bytes, more
    // than follow.
    const Case cases[] = {
        {"legacy header cut short", false, {0x01, 0x00, 0x05}},
        {"legacy body cut short", false, {0x01, 0x00, 0x05, 0x00, 'a'}},
        {"varint length that never ends", true, std::vector<uint8_t>(12, 0xFF)},
        {"varint body cut short", true, {0x08, 0x01, 'a'}},
        {"nothing at all", true, {}},
    };
    for (const Case& entry : cases) {
        YMutexInline caseMutex;
        std::lock_guard<YMutexInline> lock(caseMutex);
        HVPClientImplStreams reader(caseMutex, this);
        YSmartPtr<YDataInputStream> source =
            YDataInputStream::inputStreamWithData(HVPClientImplStreamsTestData(entry.bytes).get());
        reader.setStreams(source.get(), nullptr, nullptr);
        if (entry.varint) reader.enterVarintFraming({1, 3, 0});
        uint32_t type = 0;
        // Only the sign is checked, because a broken length and a stream that ends early fail with
        // different codes.
        EXPECT_LT(reader.readMessage(&type), 0) << entry.what;
    }

    // Without an input the read answers the same code as after a cancel, though nothing was marked
    // cancelled, so that code alone does not tell a caller which it was.
    HVPClientImplStreams without(mutex, this);
    uint32_t type = 0;
    EXPECT_EQ(without.readMessage(&type), kYResultCancelled) << "no input";
    EXPECT_LT(without.writeMessage(1, nullptr), 0) << "no output";
}

TEST_F(HVPClientImplStreamsTest, TheLockIsLetGoAroundReadsWritesAndConnects)
{
    // A whole message of type 1 with length 0, which the header's read alone completes.
    give({0x01, 0x00, 0x00, 0x00});
    std::vector<std::string> free;
    input->duringRead = [&] { free.push_back(lockIsFree() ? "read free" : "read held"); };
    output->duringWrite = [&] { free.push_back(lockIsFree() ? "write free" : "write held"); };
    YSmartPtr<HVPClientImplStreamsTestSocket> socket = YMake<HVPClientImplStreamsTestSocket>();
    socket->duringConnect = [&] { free.push_back(lockIsFree() ? "connect free" : "connect held"); };
    // A failure unlike the streams' own codes, so it is plain that the socket's answer is passed
    // through unchanged.
    socket->answer = -61;

    uint32_t type = 0;
    EXPECT_EQ(streams.exchange(2, nullptr, &type), 0);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(streams.connect(socket.get(), nullptr), -61) << "the socket's own answer without a cancel";
    EXPECT_EQ(socket->timeoutSeen, HVPClientImplStreams::kConnectTimeout);
    // The order also shows that exchange writes before it reads, and that a frame without a body
    // goes out in a single write.
    EXPECT_EQ(free, (std::vector<std::string>{"write free", "read free", "connect free"}))
        << "the header's read; an empty body reads nothing";
    // Starts as true, so the expectation fails if the check does not run. It needs another thread
    // because this one owns the mutex.
    bool freeAfter = true;
    std::thread([&] { freeAfter = lockIsFree(); }).join();
    EXPECT_FALSE(freeAfter) << "held again on return";
}

TEST_F(HVPClientImplStreamsTest, ACancelDuringABlockingCallIsWhatTheCallerHears)
{
    // Each call succeeds on its own; a cancel made while it blocked turns it into -3.
    give({0x01, 0x00, 0x00, 0x00});
    input->duringRead = [&] { cancelElsewhere(&streams); };
    uint32_t type = 0;
    EXPECT_EQ(streams.readMessage(&type), kYResultCancelled);

    // A cancel is permanent for its object, so each further call gets streams of its own on the
    // same mutex.
    HVPClientImplStreams connecting(mutex, this);
    YSmartPtr<HVPClientImplStreamsTestSocket> socket = YMake<HVPClientImplStreamsTestSocket>();
    socket->duringConnect = [&] { cancelElsewhere(&connecting); };
    EXPECT_EQ(connecting.connect(socket.get(), nullptr), kYResultCancelled);

    HVPClientImplStreams writing(mutex, this);
    YSmartPtr<HVPClientImplStreamsTestOutput> written = YMake<HVPClientImplStreamsTestOutput>();
    written->duringWrite = [&] { cancelElsewhere(&writing); };
    writing.setStreams(input.get(), written.get(), nullptr);
    // The write itself succeeds, so exchange has to look at the mark after taking the lock again,
    // before it goes on to the read.
    EXPECT_EQ(writing.exchange(2, nullptr, &type), kYResultCancelled) << "no read after a cancelled write";
}

TEST_F(HVPClientImplStreamsTest, ACancelIsTakenOnceWithWhatItEnds)
{
    give({});
    HVPClientImplStreams::Ends ends;
    EXPECT_FALSE(streams.isCancelled());
    ASSERT_TRUE(streams.markCancelled(&ends));
    EXPECT_TRUE(streams.isCancelled());
    EXPECT_EQ(ends.input.get(), input.get());
    EXPECT_EQ(ends.output.get(), output.get());
    EXPECT_EQ(ends.source, nullptr) << "no transport opened";

    // The second attempt leaves this empty, so a caller that cancels twice has nothing to end a
    // second time.
    HVPClientImplStreams::Ends again;
    EXPECT_FALSE(streams.markCancelled(&again));
    EXPECT_EQ(again.output, nullptr);

    // Marking only hands over the references; this is the call that ends the streams, as the
    // refused write shows.
    ends.cancel();
    EXPECT_EQ(output->write("x", 1), kYResultCancelled) << "the output was ended";
}

TEST_F(HVPClientImplStreamsTest, EncryptionUnderTheHubsKey)
{
    const std::vector<uint8_t> keyBytes(16, 0x42);
    YSmartPtr<YData> key = HVPClientImplStreamsTestData(keyBytes);
    EXPECT_FALSE(streams.wantsEncryption());
    // Walks through the combinations: neither, wanted without a key, both, and a key without the
    // wish. Only both together count.
    streams.setEncryptionWanted(true);
    EXPECT_FALSE(streams.wantsEncryption()) << "wanted, no key";
    streams.setStreams(input.get(), output.get(), key.get());
    EXPECT_TRUE(streams.wantsEncryption());
    streams.setStreams(input.get(), output.get(), nullptr);
    EXPECT_TRUE(streams.hasKey()) << "a hub without a key leaves the earlier one";
    streams.setEncryptionWanted(false);
    EXPECT_FALSE(streams.wantsEncryption()) << "a key, not wanted";

    // The wrapped streams and a relay's streams encrypt under the same key; neither counts as
    // the transport's encryption.
    streams.wrapStreams();
    // Wrapping replaces the output the streams hold, while the test's own output stays underneath
    // and records what is really sent.
    EXPECT_NE(streams.output().get(), static_cast<YOutputStream*>(output.get()));
    ASSERT_EQ(streams.writeMessage(kHVPClientImplStreamsTestType, nullptr), 0);
    YSmartPtr<HVPTestOutput> relayWritten = YMake<HVPTestOutput>();
    // Copies typed as the base streams, because encrypt replaces the pointers it is given; the
    // fixture's input pointer stays as it was.
    YSmartPtr<YInputStream> relayInput = input;
    YSmartPtr<YOutputStream> relayOutput = relayWritten;
    streams.encrypt(&relayInput, &relayOutput);
    ASSERT_EQ(relayOutput->write("relay", 5), 0);
    EXPECT_FALSE(streams.isEncrypted());

    struct Case {
        std::vector<uint8_t> sent;
        std::vector<uint8_t> clear;
    };
    const Case cases[] = {
        {HVPClientImplStreamsTestJoined(output->writes()), {0x21, 0x00, 0x00, 0x00}},
        {HVPClientImplStreamsTestJoined(relayWritten->writes()), {'r', 'e', 'l', 'a', 'y'}}};
    for (const Case& entry : cases) {
        EXPECT_NE(entry.sent, entry.clear) << "not sent in the clear";
        // A new decrypting stream gets only the recorded bytes and the key, so reading the clear
        // text back proves that nothing else from the sender is needed.
        YSmartPtr<YCryptInputStream> decrypted = YMake<YCryptInputStream>(
            YDataInputStream::inputStreamWithData(HVPClientImplStreamsTestData(entry.sent).get()).get());
        ASSERT_EQ(decrypted->setKey(key.get()), 0);
        // Sized to the clear text, so exactly that many decrypted bytes are asked for: four for
        // the frame, five for the relay.
        std::vector<uint8_t> read(entry.clear.size());
        uint64_t count = 0;
        ASSERT_EQ(decrypted->readFully(read.data(), read.size(), &count), 0);
        EXPECT_EQ(read, entry.clear);
    }
}
