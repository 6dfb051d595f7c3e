// 256 MiB on one HVP channel: written to the channel's stream (the producer keeping at most
// 4 MiB buffered), framed by the multichannel
// writer, sent over loopback TCP and cut out of the packets by the transport source into a
// channel handler; against a raw blocking write()/read() loop moving the same bytes over the
// same kind of connection.

#include "Engine/HVP/HVPMultichannelWriter.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/MHVPTransportCallback.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The total has to stay a multiple of the chunk, because the channel benchmark counts whole chunks
// but waits for the plain total: 256 MiB in pieces of 64 KiB is 4096 writes. With a remainder it
// would send more than it waits for, and its byte count would be too low.
constexpr uint64_t kHVPTransportBenchTotal = 256ull << 20;
constexpr uint64_t kHVPTransportBenchChunk = 64 * 1024;
constexpr uint64_t kHVPTransportBenchBacklog = 4ull << 20;

// Only lengths are counted; the contents are ignored. The counters are shared between whoever
// delivers the data and the benchmark thread in waitFor, so both sides touch them under mutex_.
class HVPTransportBenchSink : public YObject, public MHVPTransportCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using YObject::className;
    void* cast(YClassName name) const override
    {
        // The callback interface is a second base, so its pointer differs from the object's own
        // and has to come from a static_cast before it becomes void*.
        if (name == MHVPTransportCallback::kClassName) return static_cast<MHVPTransportCallback*>(const_cast<HVPTransportBenchSink*>(this));
        return name == kClassName ? self() : YObject::cast(name);
    }
    void transportData(uint64_t, const uint8_t*, uint64_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_ += length;
        // Until waitFor sets a target, target_ is UINT64_MAX and nobody is woken. After that, a
        // wake-up comes only once the count is reached, not for each packet.
        if (received_ >= target_) reached_.notify_all();
    }
    // The target is a running total, since received_ is never set back: the first iteration waits
    // for 256 MiB, the second for 512 MiB. Bytes that came in before the call still count, because
    // the predicate is tested before sleeping. False means that 120 seconds went by without
    // reaching the target.
    bool waitFor(uint64_t target)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        target_ = target;
        return reached_.wait_for(lock, std::chrono::seconds(120), [&] { return received_ >= target_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable reached_;
    uint64_t received_ = 0;
    uint64_t target_ = UINT64_MAX;
};
const YClassName HVPTransportBenchSink::kClassName = "HVPTransportBenchSink";

void BM_HVPTransportOneChannel(benchmark::State& state)
{
    int clientDescriptor = -1, serverDescriptor = -1;
    halvane::bench::rawTCPPair(&clientDescriptor, &serverDescriptor);
    YSmartPtr<YSocketPosix> client = YMake<YSocketPosix>(clientDescriptor, nullptr, 0);
    YSmartPtr<YSocketPosix> server = YMake<YSocketPosix>(serverDescriptor, nullptr, 0);
    YSmartPtr<HVPMultichannelWriter> writer =
        YMake<HVPMultichannelWriter>(YSocketOutputStream::streamWithSocket(client.get()).get());
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    YSmartPtr<HVPTransportBenchSink> sink = YMake<HVPTransportBenchSink>();
    source->replaceTransportStreams(YSocketInputStream::streamWithSocket(server.get()).get());
    source->setTransportMode();
    // The number 3 must match the one given to outputStreamForChannel below, as the sink counts
    // only what arrives for that channel. It is registered before either side starts, so the first
    // packet already has its handler.
    source->addChannelHandler(3, sink.get(), nullptr);
    YSmartPtr<HVPMultichannelDest> channel = writer->outputStreamForChannel(3);
    writer->start();
    source->start();
    const std::vector<uint8_t> chunk(kHVPTransportBenchChunk, 0x5A);
    uint64_t sent = 0;
    for (auto _ : state) {
        for (uint64_t done = 0; done < kHVPTransportBenchTotal; done += chunk.size()) {
            // A producer paces itself by the bytes still buffered, as the file channel does; the
            // writer itself throttles nobody.
            while (channel->bufferedBytes() > kHVPTransportBenchBacklog) std::this_thread::yield();
            channel->write(chunk.data(), chunk.size());
        }
        // Grows across iterations to match the sink's running count, and serves as the byte total
        // for the throughput at the end.
        sent += kHVPTransportBenchTotal;
        if (!sink->waitFor(sent)) state.SkipWithError("the bytes did not all arrive");
    }
    state.SetBytesProcessed(int64_t(sent));
    source->cancel();
    writer->cancel();
}
// Wall time is used because much of the work may run outside the benchmark thread, whose CPU time
// alone would make the transfer look too cheap.
BENCHMARK(BM_HVPTransportOneChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HVPTransportRawReference(benchmark::State& state)
{
    int client = -1, server = -1;
    halvane::bench::rawTCPPair(&client, &server);
    const std::vector<uint8_t> chunk(kHVPTransportBenchChunk, 0x5A);
    uint64_t sent = 0;
    for (auto _ : state) {
        // Reading needs its own thread: with both ends on one thread, the blocking write would
        // stall as soon as the socket buffers were full. Starting the thread is part of the
        // measured time.
        std::thread reader([&] {
            std::vector<uint8_t> buffer(kHVPTransportBenchChunk);
            uint64_t received = 0;
            while (received < kHVPTransportBenchTotal) {
                const ssize_t n = read(server, buffer.data(), buffer.size());
                if (n <= 0) break;
                // TCP keeps no message boundaries, so a read may return less than a chunk; bytes
                // are added up, not calls.
                received += uint64_t(n);
            }
        });
        for (uint64_t done = 0; done < kHVPTransportBenchTotal;) {
            const ssize_t n = write(client, chunk.data(), chunk.size());
            if (n <= 0) break;
            done += uint64_t(n);
        }
        // The iteration ends when the last byte has been read, not when the kernel has accepted
        // it, which matches waiting for the sink in the other benchmark.
        reader.join();
        sent += kHVPTransportBenchTotal;
    }
    state.SetBytesProcessed(int64_t(sent));
    close(client);
    close(server);
}
BENCHMARK(BM_HVPTransportRawReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
