// A 200 MiB file downloaded and uploaded through the file channel over loopback TCP, disk to
// disk, each against a plain copy of the same file over the same kind of connection in the same
// program (a thread reading the file into the socket, the other end writing what comes to a file).
//
// The client is the session's own data path once it is logged in: the transport source's reader
// thread on the socket, the transport destination with its multichannel writer, the file client
// on its channel (receive sessions written to disk on the reader thread, send sessions read by
// the client's worker with its flow control) and the results on the main thread. The peer stands
// in for the agent (the Python agent cannot move bytes fast enough to measure the client): a
// thread on the other end that answers the capabilities, sends a requested file as the agent
// does (a create-item, data messages of 256 KiB, the finish, cut into transport packets of 64 KiB)
// and writes a sent file to disk, answering the finish with a status. The login before (a few
// messages) is left out: it costs nothing per byte.

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/HVPTestFraming.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "bench/main/BenchLoopback.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kTransferBenchBytes = 200ull * 1024 * 1024;
constexpr uint64_t kTransferBenchChunk = 256 * 1024;
constexpr uint64_t kTransferBenchPacket = 64 * 1024;
constexpr double kTransferBenchBound = 120.0;

// A temporary folder, made once and removed at exit.
const std::string& transferBenchFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/halvane-transfer-bench-XXXXXX";
        std::string made = mkdtemp(name) ? name : "/tmp";
        static std::string removeAtExit = made;
        atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
        mkdir((made + "/down").c_str(), 0700);
        return made;
    }();
    return folder;
}

// The file both directions copy, written once.
const std::string& transferBenchSource()
{
    static const std::string path = [] {
        const std::string made = transferBenchFolder() + "/source.bin";
        std::vector<uint8_t> chunk(kTransferBenchChunk);
        const int fd = open(made.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        for (uint64_t done = 0; done < kTransferBenchBytes; done += chunk.size()) {
            for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>((done + i) * 131 >> 3);
            if (write(fd, chunk.data(), chunk.size()) < 0) break;
        }
        close(fd);
        return made;
    }();
    return path;
}

bool transferBenchWriteAll(int fd, const uint8_t* bytes, uint64_t length)
{
    while (length > 0) {
        const ssize_t wrote = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        length -= static_cast<uint64_t>(wrote);
    }
    return true;
}

bool transferBenchWriteFile(int fd, const uint8_t* bytes, uint64_t length)
{
    while (length > 0) {
        const ssize_t wrote = ::write(fd, bytes, length);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        length -= static_cast<uint64_t>(wrote);
    }
    return true;
}

// The agent's end of the connection, on a thread of its own.
class TransferBenchPeer {
public:
    explicit TransferBenchPeer(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~TransferBenchPeer()
    {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    // The path a sent file is written to.
    std::string uploadPath = transferBenchFolder() + "/up.bin";
    std::atomic<bool> failed{false};

private:
    void run()
    {
        for (;;) {
            // Read straight into the end of what is pending; what was used goes now and then.
            if (pendingAt_ > 0 && pendingAt_ * 2 >= pending_.size()) {
                pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(pendingAt_));
                pendingAt_ = 0;
            }
            const size_t had = pending_.size();
            pending_.resize(had + kTransferBenchChunk);
            const ssize_t got = ::recv(fd_, pending_.data() + had, kTransferBenchChunk, 0);
            pending_.resize(had + size_t(std::max<ssize_t>(got, 0)));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            if (!cutPackets()) {
                failed = true;
                return;
            }
        }
    }
    // Transport packets: type, channel, a time when bit 7 of the type is set, length, payload.
    bool cutPackets()
    {
        for (;;) {
            size_t at = pendingAt_ + 1;
            int64_t channel = 0, time = 0, length = 0;
            if (pending_.size() <= pendingAt_ || !HVPTestTakeVarint(pending_, &at, &channel)) break;
            if ((pending_[pendingAt_] & 0x80) && !HVPTestTakeVarint(pending_, &at, &time)) break;
            if (!HVPTestTakeVarint(pending_, &at, &length)) break;
            if (length < 0) return false;
            if (pending_.size() - at < size_t(length)) break;
            if ((pending_[pendingAt_] & 0x7F) == 0 && channel > 0) {
                channel_ = channel;
                stream_.insert(stream_.end(), pending_.begin() + ptrdiff_t(at), pending_.begin() + ptrdiff_t(at) + length);
            }
            pendingAt_ = at + size_t(length);
        }
        return cutMessages();
    }
    // The channel's messages, each after its length.
    bool cutMessages()
    {
        for (;;) {
            size_t at = streamAt_;
            int64_t length = 0;
            if (!HVPTestTakeVarint(stream_, &at, &length) || length < 0 || stream_.size() - at < size_t(length)) break;
            if (!handle(stream_.data() + at, uint64_t(length))) return false;
            streamAt_ = at + size_t(length);
        }
        if (streamAt_ > 0 && streamAt_ * 2 >= stream_.size()) {
            stream_.erase(stream_.begin(), stream_.begin() + ptrdiff_t(streamAt_));
            streamAt_ = 0;
        }
        return true;
    }
    bool handle(const uint8_t* bytes, uint64_t length)
    {
        YReadByteBuffer reader(bytes, length);
        uint8_t type = 0;
        int64_t id = 0;
        if (HVPFileReadEnvelope(&reader, &type, &id) < 0) return false;
        switch (type) {
        case kHVPFileClientCaps: {
            HVPFileMsgServerCaps caps;
            caps.capability = '/';
            return sendMessage(0, caps);
        }
        case kHVPFileStartReceiveSession:
            return sendFile(id);
        case kHVPFileStartSendSession:
            upload_ = open(uploadPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
            return upload_ >= 0;
        case kHVPFileSessionFileData: {
            HVPFileMsgSessionFileData data;
            return data.decode(&reader) >= 0 && transferBenchWriteFile(upload_, data.data, data.length);
        }
        case kHVPFileSessionFinish:
            close(upload_);
            upload_ = -1;
            return sendMessage(id, HVPFileMsgStatus{});
        default:
            // The statistics, the item, the client's answer to a finish.
            return true;
        }
    }
    template <class Message> bool sendMessage(int64_t id, const Message& message)
    {
        YWriteByteBuffer body;
        if (HVPFileWriteMessage(&body, id, message) < 0) return false;
        return sendChannelBytes(body.bytes(), body.length());
    }
    // One message on the channel, after its length, cut into data packets: the message's first
    // bytes (`head`) and then the bytes of `tail`, sent from where they are.
    bool sendChannelBytes(const uint8_t* head, uint64_t headLength, const uint8_t* tail = nullptr,
                          uint64_t tailLength = 0)
    {
        std::vector<uint8_t> first;
        HVPTestPutVarint(&first, int64_t(headLength + tailLength));
        first.insert(first.end(), head, head + headLength);
        std::vector<iovec> parts;
        std::vector<std::vector<uint8_t>> headers;
        headers.reserve(2 + tailLength / kTransferBenchPacket * 2);
        const uint64_t total = first.size() + tailLength;
        for (uint64_t at = 0; at < total; at += kTransferBenchPacket) {
            const uint64_t piece = std::min<uint64_t>(kTransferBenchPacket, total - at);
            headers.emplace_back(1, 0);
            HVPTestPutVarint(&headers.back(), channel_);
            HVPTestPutVarint(&headers.back(), int64_t(piece));
            parts.push_back({headers.back().data(), headers.back().size()});
            // The piece: what it holds of the first bytes, then of the tail.
            const uint64_t fromFirst = at < first.size() ? std::min<uint64_t>(piece, first.size() - at) : 0;
            if (fromFirst) parts.push_back({first.data() + at, fromFirst});
            if (piece > fromFirst)
                parts.push_back({const_cast<uint8_t*>(tail) + (at + fromFirst - first.size()), piece - fromFirst});
        }
        return sendParts(parts);
    }
    bool sendParts(std::vector<iovec>& parts)
    {
        size_t next = 0;
        while (next < parts.size()) {
            msghdr message{};
            message.msg_iov = parts.data() + next;
            message.msg_iovlen = std::min<size_t>(parts.size() - next, IOV_MAX);
            ssize_t sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            while (next < parts.size() && size_t(sent) >= parts[next].iov_len) sent -= ssize_t(parts[next++].iov_len);
            if (next < parts.size()) {
                parts[next].iov_base = static_cast<uint8_t*>(parts[next].iov_base) + sent;
                parts[next].iov_len -= size_t(sent);
            }
        }
        return true;
    }
    bool sendFile(int64_t id)
    {
        const int fd = open(transferBenchSource().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        HVPFileMsgSessionCreateItem item;
        item.kind = HVPFileMsgSessionCreateItem::kFile;
        item.name = YStr("big.bin");
        item.size = int64_t(kTransferBenchBytes);
        bool ok = sendMessage(id, item);
        std::vector<uint8_t> chunk(kTransferBenchChunk);
        for (;;) {
            const ssize_t got = ok ? ::read(fd, chunk.data(), chunk.size()) : 0;
            if (got <= 0) break;
            // A data message is its envelope and the bytes' count, then the bytes.
            YWriteByteBuffer head;
            ok = HVPFileWriteEnvelope(&head, kHVPFileSessionFileData, id) >= 0 && head.writeVarInt(got) >= 0 &&
                 sendChannelBytes(head.bytes(), head.length(), chunk.data(), uint64_t(got));
        }
        close(fd);
        return ok && sendMessage(id, HVPFileMsgSessionFinish{});
    }

    int fd_;
    int64_t channel_ = 1;
    int upload_ = -1;
    // What came and is not cut yet, from the offsets on.
    std::vector<uint8_t> pending_, stream_;
    size_t pendingAt_ = 0, streamAt_ = 0;
    std::thread thread_;
};

// Keeps a session's result, on the main thread.
class TransferBenchWatcher : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void finished(MHVPFileJobWithResult*, YResult code, YString*)
    {
        result = code;
        ended = true;
    }
    bool ended = false;
    YResult result = 0;
};
const YClassName TransferBenchWatcher::kClassName = "TransferBenchWatcher";

// The client's side of one connection: transport source and destination in transport mode over
// the socket, and the file client on its channel, ready once the peer's capabilities came.
struct TransferBenchClient {
    TransferBenchClient()
    {
        int clientFd = -1, peerFd = -1;
        halvane::bench::rawTCPPair(&clientFd, &peerFd);
        peer = std::make_unique<TransferBenchPeer>(peerFd);
        socket = YMake<YSocketPosix>(clientFd, nullptr, 0);
        destination = YMake<HVPTransportDest>();
        destination->replaceOutputStream(YSocketOutputStream::streamWithSocket(socket.get()).get(), false);
        destination->setVarintFraming();
        destination->switchToTransport();
        source = YMake<HVPTransportSrc>(destination.get());
        source->replaceTransportStreams(YSocketInputStream::streamWithSocket(socket.get()).get());
        source->setVarintFraming();
        source->setTransportMode();
        source->start();
        files = YMake<HVPFileClient>();
        files->start(source.get(), destination.get());
        // The agent's answer to the opening, as the client core hands it on.
        files->channelOpened(destination.get(), uint64_t(files->channelNumber()), 0);
        ready = halvane::test::pumpUntil([&] { return files->capabilities() != 0; }, kTransferBenchBound);
    }
    ~TransferBenchClient()
    {
        files->stop();
        // The peer's end closes first, so that the reader thread sees the end of its stream.
        peer.reset();
        source->cancel();
        destination->cancel();
        source->waitForReader();
        socket->close();
    }
    // Runs the session to its result; its result, or -1 when none came in time.
    YResult run(YSmartPtr<MHVPFileJobSession> job)
    {
        YSmartPtr<TransferBenchWatcher> watcher = YMake<TransferBenchWatcher>();
        job->onResult.add(watcher.get(), &TransferBenchWatcher::finished);
        job->start();
        const bool ended = halvane::test::pumpUntil([&] { return watcher->ended; }, kTransferBenchBound);
        return ended ? watcher->result : kYResultFail;
    }

    std::unique_ptr<TransferBenchPeer> peer;
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<HVPTransportDest> destination;
    YSmartPtr<HVPTransportSrc> source;
    YSmartPtr<HVPFileClient> files;
    bool ready = false;
};

off_t transferBenchSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

void BM_FileTransferDownload(benchmark::State& state)
{
    transferBenchSource();
    TransferBenchClient client;
    if (!client.ready) return state.SkipWithError("the file channel did not start");
    const std::string into = transferBenchFolder() + "/down";
    const std::string arrived = into + "/big.bin";
    YSmartPtr<YMutableArray> remote = YMutableArray::array();
    remote->addObject(YStr("/big.bin").get());
    for (auto _ : state) {
        state.PauseTiming();
        unlink(arrived.c_str());
        state.ResumeTiming();
        if (client.run(client.files->receiveItems(remote.get(), YStr(into.c_str()).get())) != 0 ||
            transferBenchSize(arrived) != off_t(kTransferBenchBytes))
            return state.SkipWithError("the download did not arrive whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTransferBenchBytes));
}
BENCHMARK(BM_FileTransferDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference of both: the file read into one end of a loopback TCP connection by a thread,
// the other end written to a file as it comes, in chunks of the same size.
void BM_FileTransferPlainCopy(benchmark::State& state)
{
    const std::string& source = transferBenchSource();
    const std::string copy = transferBenchFolder() + "/plain.bin";
    int sender = -1, receiver = -1;
    halvane::bench::rawTCPPair(&sender, &receiver);
    std::vector<uint8_t> buffer(kTransferBenchChunk);
    for (auto _ : state) {
        state.PauseTiming();
        unlink(copy.c_str());
        state.ResumeTiming();
        std::thread reading([&] {
            std::vector<uint8_t> chunk(kTransferBenchChunk);
            const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
            for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;)
                if (!transferBenchWriteAll(sender, chunk.data(), uint64_t(got))) break;
            close(fd);
        });
        const int out = open(copy.c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0600);
        uint64_t received = 0;
        while (received < kTransferBenchBytes) {
            const ssize_t got = ::recv(receiver, buffer.data(), buffer.size(), 0);
            if (got <= 0 || !transferBenchWriteFile(out, buffer.data(), uint64_t(got))) break;
            received += uint64_t(got);
        }
        close(out);
        reading.join();
        if (received != kTransferBenchBytes) return state.SkipWithError("the plain copy did not arrive whole");
    }
    close(sender);
    close(receiver);
    state.SetBytesProcessed(int64_t(state.iterations() * kTransferBenchBytes));
}
BENCHMARK(BM_FileTransferPlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileTransferUpload(benchmark::State& state)
{
    const std::string& source = transferBenchSource();
    TransferBenchClient client;
    if (!client.ready) return state.SkipWithError("the file channel did not start");
    YSmartPtr<YMutableArray> local = YMutableArray::array();
    local->addObject(YStr(source.c_str()).get());
    for (auto _ : state) {
        state.PauseTiming();
        unlink(client.peer->uploadPath.c_str());
        state.ResumeTiming();
        if (client.run(client.files->sendItems(local.get(), YStr("/up").get())) != 0 ||
            transferBenchSize(client.peer->uploadPath) != off_t(kTransferBenchBytes))
            return state.SkipWithError("the upload did not arrive whole");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kTransferBenchBytes));
}
BENCHMARK(BM_FileTransferUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileTransferUploadPlainCopy(benchmark::State& state)
{
    BM_FileTransferPlainCopy(state);
}
BENCHMARK(BM_FileTransferUploadPlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
