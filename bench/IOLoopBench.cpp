// Ping-pong over 64 socket pairs: every readable end reads its byte and sends it back, served by
// the I/O loop against a bare epoll loop doing the same on the same thread.

#include "RizuDuvadudova/MRunLoopSourceNative.h"
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <benchmark/benchmark.h>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// 64 pairs make 128 descriptors to watch. One byte travels in each pair, so at most 64 ends are
// readable at a time.
constexpr int kPairs = 64;
constexpr int64_t kRoundTrips = 20000;

// Owns its descriptor and closes it when the last reference goes, so the descriptor must not be
// closed anywhere else.
class End : public YObject, public MRunLoopSourceNative {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit End(int descriptor) : descriptor_(descriptor) {}
    ~End() override { close(descriptor_); }
    void* cast(YClassName name) const override
    {
        if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
            return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
        return YObject::cast(name);
    }
    int32_t nativeDescriptor() const override { return descriptor_; }

private:
    int descriptor_;
};

// Reads the byte and sends it back; two messages make one round trip.
bool bounce(int descriptor)
{
    char byte;
    // The sockets don't block, so a wake-up with nothing to read returns false at once and is not
    // counted as a message.
    if (read(descriptor, &byte, 1) != 1) return false;
    return write(descriptor, &byte, 1) == 1;
}

// Neighbours in the list are the two ends of one pair: 0 with 1, 2 with 3 and so on. The callers
// rely on this when they start the game on the even indices. If socketpair fails, the list is
// shorter but still holds complete pairs.
std::vector<int> makePairs()
{
    std::vector<int> ends;
    for (int i = 0; i < kPairs; ++i) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) break;
        ends.push_back(pair[0]);
        ends.push_back(pair[1]);
    }
    return ends;
}

class Bouncer : public YObject {
public:
    // One delegate serves all the ends, so the descriptor has to be taken from the source that
    // fired.
    void event(YObject* source, int32_t)
    {
        if (bounce(YCastPtr<MRunLoopSourceNative>(source)->nativeDescriptor())) ++messages;
    }
    int64_t messages = 0;
};

void BM_YIOLoopPingPong64Pairs(benchmark::State& state)
{
    YSmartPtr<YIOLoop> loop = YMake<YIOLoop>();
    YSmartPtr<Bouncer> bouncer = YMake<Bouncer>();
    auto delegate = YMakeSelectorMethod(bouncer.get(), &Bouncer::event);
    std::vector<YSmartPtr<End>> ends;
    for (int descriptor : makePairs()) {
        ends.push_back(YMake<End>(descriptor));
        loop->addSource(ends.back(), delegate, 1, "bench");
    }
    // Puts one byte into each pair by writing at the even ends, which makes the odd ends readable.
    // Without it nothing would ever become ready. The bytes are never taken out, so the game goes
    // on from one iteration to the next.
    for (size_t i = 0; i < ends.size(); i += 2) [[maybe_unused]] ssize_t sent = write(ends[i]->nativeDescriptor(), "p", 1);
    for (auto _ : state) {
        // The target builds on the current count because one turn of the loop can handle several
        // ends and overshoot: 20000 round trips are 40000 messages, and if a run stops at 40010,
        // the next one goes to 80010 and still does its full share.
        int64_t target = bouncer->messages + 2 * kRoundTrips;
        while (bouncer->messages < target) loop->runOnce(10000);
    }
    // The sources leave the loop while their descriptors are still open; the End objects close
    // them only later, when the vector is released.
    for (auto& end : ends) loop->removeSource(end, 1);
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_YIOLoopPingPong64Pairs)->UseRealTime();

// The reference: one epoll set, the descriptor in each record, a direct call.
void BM_BareEpollPingPong64Pairs(benchmark::State& state)
{
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> ends = makePairs();
    for (int descriptor : ends) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = descriptor;
        epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &event);
    }
    for (size_t i = 0; i < ends.size(); i += 2) [[maybe_unused]] ssize_t sent = write(ends[i], "p", 1);
    int64_t messages = 0;
    // 64 records are enough for one call, because 64 bytes in flight can't make more than 64 ends
    // readable.
    epoll_event ready[64];
    for (auto _ : state) {
        int64_t target = messages + 2 * kRoundTrips;
        while (messages < target) {
            // On a timeout or an error, found is 0 or negative, the inner loop does nothing and
            // the wait is simply repeated.
            int found = epoll_wait(epoll, ready, 64, 10);
            for (int i = 0; i < found; ++i)
                if (bounce(ready[i].data.fd)) ++messages;
        }
    }
    for (int descriptor : ends) close(descriptor);
    close(epoll);
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_BareEpollPingPong64Pairs)->UseRealTime();

} // namespace
