// Transfer sessions of the HVP file client with a 256 MiB file, each against a plain loop over
// the same bytes in the same program:
// - receive: the agent's messages (one create-item, 1,024 data messages of 256 KiB, the finish)
//   fed from memory through the channel's framing and dispatcher into a temporary file, against
//   write() of the same bytes in 256 KiB chunks; the session should reach half the plain speed;
// - send: the file walked by the client's worker into a socketpair drained by a thread, against
//   a read() and write() loop of the same file into the same socketpair; half the plain speed.

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/RunLoopPump.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kSessionBenchBytes = 256ull * 1024 * 1024;
constexpr uint64_t kSessionBenchChunk = 256 * 1024;

// A temporary folder, made once and removed at exit.
const std::string& sessionBenchFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/halvane-session-bench-XXXXXX";
        std::string made = mkdtemp(name) ? name : "/tmp";
        static std::string removeAtExit = made;
        atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        return made;
    }();
    return folder;
}

std::vector<uint8_t> benchChunk()
{
    std::vector<uint8_t> chunk(kSessionBenchChunk);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 131 + 7);
    return chunk;
}

// The file the send session reads, written once.
const std::string& sessionBenchSource()
{
    static const std::string path = [] {
        const std::string made = sessionBenchFolder() + "/source.bin";
        const std::vector<uint8_t> chunk = benchChunk();
        const int fd = open(made.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        for (uint64_t done = 0; done < kSessionBenchBytes; done += chunk.size())
            if (write(fd, chunk.data(), chunk.size()) < 0) break;
        close(fd);
        return made;
    }();
    return path;
}

bool writeAll(int fd, const void* bytes, uint64_t length)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const ssize_t wrote = ::write(fd, at, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        at += wrote;
        length -= static_cast<uint64_t>(wrote);
    }
    return true;
}

// The channel's stream: the bytes go to a descriptor, or nowhere.
class DescriptorStream : public YOutputStream {
public:
    explicit DescriptorStream(int fd) : fd_(fd) {}
    YResult write(const void* bytes, uint64_t length) override
    {
        if (fd_ >= 0 && !writeAll(fd_, bytes, length)) return kYResultFail;
        written += length;
        return 0;
    }
    std::atomic<uint64_t> written{0};

private:
    int fd_;
};

// A message with its length in front, as the channel carries it.
template <class Message> std::vector<uint8_t> framed(int64_t id, const Message& message)
{
    YWriteByteBuffer body;
    HVPFileWriteMessage(&body, id, message);
    YWriteByteBuffer out;
    out.writeVarInt(static_cast<int64_t>(body.length()));
    out.writeBytes(body.bytes(), body.length());
    return std::vector<uint8_t>(out.bytes(), out.bytes() + out.length());
}

class BenchFileClient : public HVPFileClient {
public:
    explicit BenchFileClient(int fd)
    {
        stream = YMake<DescriptorStream>(fd);
        channelStream_ = stream;
    }
    template <class Message> void feed(const Message& message, int64_t id)
    {
        const std::vector<uint8_t> bytes = framed(id, message);
        receiveData(0, bytes.data(), bytes.size());
    }
    // Ready: the server's capabilities answered.
    void open()
    {
        channelOpened(nullptr, 5, 0);
        feed(HVPFileMsgServerCaps{}, 0);
    }
    YSmartPtr<DescriptorStream> stream;
};

int64_t idOf(MHVPFileJobSession* job)
{
    return static_cast<HVPFileClientJob*>(job->cast(HVPFileClientJob::kClassName))->jobId();
}

void BM_FileSessionReceive(benchmark::State& state)
{
    const std::string into = sessionBenchFolder() + "/in";
    mkdir(into.c_str(), 0700);
    YSmartPtr<BenchFileClient> client = YMake<BenchFileClient>(-1);
    client->open();
    const std::vector<uint8_t> chunk = benchChunk();
    YSmartPtr<YMutableArray> remote = YMutableArray::array();
    remote->addObject(YStr("/big").get());
    for (auto _ : state) {
        state.PauseTiming();
        unlink((into + "/big").c_str());
        state.ResumeTiming();
        YSmartPtr<MHVPFileJobSession> job = client->receiveItems(remote.get(), YStr(into.c_str()).get());
        job->start();
        const int64_t id = idOf(job.get());
        HVPFileMsgSessionCreateItem item;
        item.name = YStr("big");
        item.size = static_cast<int64_t>(kSessionBenchBytes);
        client->feed(item, id);
        // One framed data message, fed again and again as the framing would receive it.
        HVPFileMsgSessionFileData data;
        data.data = chunk.data();
        data.length = chunk.size();
        const std::vector<uint8_t> message = framed(id, data);
        for (uint64_t done = 0; done < kSessionBenchBytes; done += chunk.size())
            client->receiveData(0, message.data(), message.size());
        client->feed(HVPFileMsgSessionFinish{}, id);
        HVPFileSessionStatistics stats;
        client->sessionStatistics(job.get(), &stats);
        if (stats.bytesDone != kSessionBenchBytes) state.SkipWithError("the session did not receive everything");
    }
    client->stop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSessionBenchBytes));
}
BENCHMARK(BM_FileSessionReceive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileSessionReceiveWrite(benchmark::State& state)
{
    const std::string path = sessionBenchFolder() + "/plain.bin";
    const std::vector<uint8_t> chunk = benchChunk();
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        for (uint64_t done = 0; done < kSessionBenchBytes; done += chunk.size())
            if (!writeAll(fd, chunk.data(), chunk.size())) state.SkipWithError("write failed");
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSessionBenchBytes));
}
BENCHMARK(BM_FileSessionReceiveWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A socketpair whose far end a thread drains, counting the bytes.
class DrainedSocket {
public:
    DrainedSocket()
    {
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds_);
        drainer_ = std::thread([this] {
            std::vector<uint8_t> buffer(kSessionBenchChunk);
            for (;;) {
                const ssize_t got = ::read(fds_[1], buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return;
                drained += static_cast<uint64_t>(got);
            }
        });
    }
    ~DrainedSocket()
    {
        shutdown(fds_[0], SHUT_WR);
        drainer_.join();
        close(fds_[0]);
        close(fds_[1]);
    }
    int fd() const { return fds_[0]; }
    std::atomic<uint64_t> drained{0};

private:
    int fds_[2] = {-1, -1};
    std::thread drainer_;
};

void BM_FileSessionSend(benchmark::State& state)
{
    const std::string& source = sessionBenchSource();
    DrainedSocket socket;
    YSmartPtr<BenchFileClient> client = YMake<BenchFileClient>(socket.fd());
    client->open();
    YSmartPtr<YMutableArray> local = YMutableArray::array();
    local->addObject(YStr(source.c_str()).get());
    for (auto _ : state) {
        YSmartPtr<MHVPFileJobSession> job = client->sendItems(local.get(), YStr("/d").get());
        job->start();
        HVPFileSessionStatistics stats;
        halvane::test::pumpUntil(
            [&] {
                client->sessionStatistics(job.get(), &stats);
                return stats.bytesDone == kSessionBenchBytes && socket.drained >= client->stream->written;
            },
            120.0);
        if (stats.bytesDone != kSessionBenchBytes) state.SkipWithError("the session did not send everything");
        // The agent's answer ends the session.
        client->feed(HVPFileMsgStatus{}, idOf(job.get()));
    }
    client->stop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSessionBenchBytes));
}
BENCHMARK(BM_FileSessionSend)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileSessionSendReadWrite(benchmark::State& state)
{
    const std::string& source = sessionBenchSource();
    DrainedSocket socket;
    std::vector<uint8_t> buffer(kSessionBenchChunk);
    uint64_t written = 0;
    for (auto _ : state) {
        const int fd = open(source.c_str(), O_RDONLY);
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0) break;
            writeAll(socket.fd(), buffer.data(), static_cast<uint64_t>(got));
            written += static_cast<uint64_t>(got);
        }
        close(fd);
        while (socket.drained < written) std::this_thread::yield();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSessionBenchBytes));
}
BENCHMARK(BM_FileSessionSendReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
