/*
 * Runs the epoll poller against real sockets, pipes and timers and checks the results and flags
 * its waits give back. Sources are Descriptor objects, usually the two ends of a Pair, and waitOn
 * gathers result, count and records of one wait into a value. A source must be added before a wait
 * can report it; the tests then write, close or change the mask and wait again to see the record
 * change. A timeout of 0 looks at what is ready now, and a longer one leaves the kernel time to
 * deliver an event.
 */
#include "RizuDuvadudova/Platform/Linux/YSocketPollEpoll.h"

#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Owns one open descriptor and offers it to the poller as a native source. The destructor closes
// it unless closeNow already did, so a number the kernel may have handed out again is not closed a
// second time.
class Descriptor : public YObject, public MRunLoopSourceNative {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() override
    {
        if (owned_) close(descriptor_);
    }
    void* cast(YClassName name) const override
    {
        // The interface is a second base, so its address differs from that of the YObject part.
        // The static_cast must come before the conversion to void*, or the caller would use the
        // wrong subobject.
        if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
            return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
        return YObject::cast(name);
    }
    int32_t nativeDescriptor() const override { return descriptor_; }
    // Closes the descriptor; the object keeps answering its number, or -1.
    void closeNow(bool keepNumber)
    {
        close(descriptor_);
        owned_ = false;
        // With keepNumber the object still reports a number that is no longer open, without it -1;
        // AClosedDescriptorIsRefused needs both cases.
        if (!keepNumber) descriptor_ = -1;
    }

private:
    int descriptor_;
    bool owned_ = true;
};

// Two connected stream sockets: a byte written to b makes a readable, and closing b ends the
// stream that a reads.
struct Pair {
    Pair()
    {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        a = YMake<Descriptor>(ends[0]);
        b = YMake<Descriptor>(ends[1]);
    }
    YSmartPtr<Descriptor> a, b;
};

struct Wait {
    YResult result;
    int64_t count;
    YSocketPollEvent records[64];
};

Wait waitOn(YSocketPoll* poll, int64_t microseconds)
{
    // The braces zero the whole value, so records[0].flags reads as 0 and not as garbage when a
    // wait writes no record.
    Wait wait{};
    wait.result = poll->wait(wait.records, 64, &wait.count, microseconds);
    return wait;
}

} // namespace

TEST(YSocketPollEpoll, IsThePollerOfTheSystem)
{
    EXPECT_TRUE(YCast<YSocketPollEpoll>(YSocketPoll::create()));
}

TEST(YSocketPollEpoll, TwoWakesMakeOneAndTheWaitFindsNoRecords)
{
    YSmartPtr<YSocketPollEpoll> poll = YMake<YSocketPollEpoll>();
    EXPECT_TRUE(poll->canWakeUp());
    poll->wakeUp();
    poll->wakeUp();
    auto start = std::chrono::steady_clock::now();
    Wait woken = waitOn(poll, 5000000);
    // The wait may last 5 s, so returning in under 4 s shows that the wake ended it and not the
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(woken.result, kYResultSocketEmpty);
    EXPECT_EQ(woken.count, 0);
    // Nothing of the second wake is left over.
    Wait after = waitOn(poll, 0);
    EXPECT_EQ(after.result, kYResultSocketEmpty);
    EXPECT_EQ(after.count, 0);
}

TEST(YSocketPollEpoll, ModifySetsExactlyTheGivenEvents)
{
    YSmartPtr<YSocketPollEpoll> poll = YMake<YSocketPollEpoll>();
    Pair pair;
    // The unread byte keeps a readable for the whole test and its send buffer has room, so the
    // mask alone decides what is reported: 1 gives 1, 2 gives 2, 3 gives 3.
    ASSERT_EQ(write(pair.b->nativeDescriptor(), "x", 1), 1); // readable and writable
    ASSERT_EQ(poll->addSource(pair.a, 1), kYResultOK);
    Wait readOnly = waitOn(poll, 0);
    ASSERT_EQ(readOnly.count, 1);
    EXPECT_EQ(readOnly.records[0].flags, 1);
    // The record holds the interface pointer that was registered, hence the cast before the
    // comparison.
    EXPECT_EQ(readOnly.records[0].source, static_cast<MRunLoopSourceNative*>(pair.a.get()));

    // Read only to write only: the two swap.
    ASSERT_EQ(poll->modifySource(pair.a, 2), kYResultOK);
    Wait writeOnly = waitOn(poll, 0);
    ASSERT_EQ(writeOnly.count, 1);
    EXPECT_EQ(writeOnly.records[0].flags, 2);
    ASSERT_EQ(poll->modifySource(pair.a, 3), kYResultOK);
    EXPECT_EQ(waitOn(poll, 0).records[0].flags, 3);
    EXPECT_EQ(poll->removeSource(pair.a), kYResultOK);
    EXPECT_EQ(poll->removeSource(pair.a), kYResultOK); // never fails

    // A source watched for nothing: dropping read fails, and write is not added.
    EXPECT_EQ(poll->modifySource(pair.b, 2), kYResultFail);
    // Socket b is writable at this moment, so an empty wait proves that the failed change left no
    // write registration behind.
    EXPECT_EQ(waitOn(poll, 0).result, kYResultSocketEmpty);
}

TEST(YSocketPollEpoll, RecordsMapReadWriteErrorAndALoneHangUp)
{
    YSmartPtr<YSocketPollEpoll> poll = YMake<YSocketPollEpoll>();
    {
        // A peer close reads as readable; the end shows when the socket is read.
        Pair pair;
        ASSERT_EQ(poll->addSource(pair.a, 1), kYResultOK);
        // Dropping the reference destroys the Descriptor, which closes the peer end.
        pair.b = nullptr;
        Wait wait = waitOn(poll, 1000000);
        ASSERT_EQ(wait.count, 1);
        EXPECT_EQ(wait.records[0].flags, 1);
        poll->removeSource(pair.a);
    }
    {
        // A pipe whose writer closed: a hang-up carrying nothing else gives 8.
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        YSmartPtr<Descriptor> reader = YMake<Descriptor>(ends[0]);
        ASSERT_EQ(poll->addSource(reader, 1), kYResultOK);
        // The write end has no Descriptor around it and is closed by hand. epoll reports a hang-up
        // whether or not the mask asks for it, so watching for read is enough.
        close(ends[1]);
        Wait wait = waitOn(poll, 1000000);
        ASSERT_EQ(wait.count, 1);
        EXPECT_EQ(wait.records[0].flags, 8);
        poll->removeSource(reader);
    }
    {
        // A refused connect: the error gives 4 (beside what else epoll reports).
        int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, which getsockname then reads back. Keeping
        // the holder bound stops another program from listening there, so the connect is refused.
        ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0); // bound, not listening
        socklen_t length = sizeof address;
        ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
        YSmartPtr<Descriptor> client =
            YMake<Descriptor>(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // The socket is non-blocking and the return value is not looked at; the outcome is taken
        // from the poller.
        connect(client->nativeDescriptor(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        ASSERT_EQ(poll->addSource(client, 2), kYResultOK);
        Wait wait = waitOn(poll, 1000000);
        ASSERT_EQ(wait.count, 1);
        EXPECT_EQ(wait.records[0].flags & 4, 4);
        poll->removeSource(client);
        close(holder);
    }
}

TEST(YSocketPollEpoll, AClosedDescriptorIsRefused)
{
    YSmartPtr<YSocketPollEpoll> poll = YMake<YSocketPollEpoll>();
    Pair pair;
    pair.a->closeNow(false);
    EXPECT_EQ(poll->addSource(pair.a, 1), kYResultBadDescriptor); // no descriptor at all
    pair.b->closeNow(true);
    // Here the source does give a number, so the refusal comes from registering it and the result
    // is Fail, not BadDescriptor.
    EXPECT_EQ(poll->addSource(pair.b, 1), kYResultFail); // a number that is not open
    EXPECT_EQ(poll->modifySource(pair.b, 1), kYResultFail);
}

TEST(YSocketPollEpoll, TimersRepeatUntilRemovedAndAOneShotFiresOnce)
{
    YSmartPtr<YSocketPollEpoll> poll = YMake<YSocketPollEpoll>();
    EXPECT_TRUE(poll->supportsTimers());
    int user = 0;
    uint64_t repeating = 0;
    ASSERT_EQ(poll->addTimer(&repeating, true, &user, 0.01), kYResultOK);
    int fired = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A wait may bring fewer than three expirations, so they are added up over several waits. The
    // deadline ends the loop if the timer stays silent.
    while (fired < 3 && std::chrono::steady_clock::now() < deadline) {
        Wait wait = waitOn(poll, 1000000);
        for (int64_t i = 0; i < wait.count; ++i) {
            // Timer records carry flag 16, apart from the socket flags 1, 2, 4 and 8, and their
            // source field holds the user value given to addTimer.
            EXPECT_EQ(wait.records[i].flags, 16);
            EXPECT_EQ(wait.records[i].source, &user);
            ++fired;
        }
    }
    EXPECT_GE(fired, 3);
    EXPECT_EQ(poll->removeTimer(repeating), kYResultOK);
    EXPECT_EQ(waitOn(poll, 30000).count, 0);

    uint64_t once = 0;
    ASSERT_EQ(poll->addTimer(&once, false, &user, 0.01), kYResultOK);
    EXPECT_NE(once, repeating);
    Wait first = waitOn(poll, 1000000);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(waitOn(poll, 30000).count, 0);
    EXPECT_EQ(poll->removeTimer(once), kYResultFail); // gone once it fired
}
