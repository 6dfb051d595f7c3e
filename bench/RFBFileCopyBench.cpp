// An Apple file copy upload of a 256 MiB file to a peer that discards it, over a socketpair,
// against read() and write() of the same bytes in 64 KiB chunks over another one.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "bench/main/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times a file upload through RFBAppleFileTransferManagerImpl and a plain read and write loop,
// each into a fresh socket pair per iteration. The upload's frames leave through an RFBNetworkDest
// and FileCopyBenchOutput, and a peer thread parses them, drops the payload and counts the file
// data. The reference's peer counts raw bytes until end of stream. Both read one temporary file
// that is created on first use, and both include socket and thread setup in their times.
constexpr uint64_t kFileCopyBenchSize = 256ull << 20;
// Must divide kFileCopyBenchSize, because the file is written in whole chunks: 268,435,456 /
// 65,536 = 4096. With a remainder the file would be longer than the size the upload is checked
// against.
constexpr size_t kFileCopyBenchChunk = 65536;

// The file uploaded, made once.
const std::string& fileCopyBenchFile()
{
    static const std::string path = [] {
        std::string name = "/tmp/filecopy-bench-XXXXXX";
        // mkstemp replaces the X characters in place, so name holds the real path afterwards. If
        // it fails, the first write fails on the bad descriptor and the program aborts.
        const int fd = mkstemp(name.data());
        std::vector<uint8_t> chunk(kFileCopyBenchChunk, 0x5A);
        for (uint64_t done = 0; done < kFileCopyBenchSize; done += chunk.size())
            if (write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) std::abort();
        close(fd);
        return name;
    }();
    return path;
}

class FileCopyBenchOutput : public YOutputStream {
public:
    // Borrows the descriptor; the benchmark closes it once the objects writing to it are gone.
    explicit FileCopyBenchOutput(int fd) : fd_(fd) {}
    YClassName className() const override { return "FileCopyBenchOutput"; }
    YResult write(const void* bytes, uint64_t length) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        while (length > 0) {
            // send() may accept only part of the data, so the loop goes on from where it stopped.
            // MSG_NOSIGNAL makes a peer that has gone a kYResultFail instead of a SIGPIPE.
            const ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
            if (n <= 0) return kYResultFail;
            p += n;
            length -= uint64_t(n);
        }
        return kYResultOK;
    }

private:
    int fd_;
};

// Fills exactly length bytes or returns false on end of stream or error; a length of 0 succeeds
// without reading.
bool fileCopyBenchRead(int fd, uint8_t* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t n = recv(fd, bytes, length, 0);
        if (n <= 0) return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

// Reads frames and drops them until SessionEnd (command 104) came: the bytes of file data.
uint64_t fileCopyBenchDiscard(int fd)
{
    std::vector<uint8_t> payload(1 << 17);
    uint64_t data = 0;
    for (;;) {
        uint8_t header[14];
        if (!fileCopyBenchRead(fd, header, sizeof header)) return data;
        // A big-endian length that counts everything after its own field, so it includes the last
        // 8 of the 14 header bytes, and length - 8 bytes are still to be read.
        const uint32_t length = (uint32_t(header[2]) << 24) | (uint32_t(header[3]) << 16) | (uint32_t(header[4]) << 8) | header[5];
        const uint16_t command = uint16_t((header[8] << 8) | header[9]);
        // Testing length < 8 first keeps the unsigned subtraction from wrapping. A bad frame ends
        // the count early, which the upload benchmark then reports as missing bytes.
        if (length < 8 || length - 8 > payload.size() || !fileCopyBenchRead(fd, payload.data(), length - 8)) return data;
        // Four of the payload bytes are not file data: a length of 65,548 means a payload of
        // 65,540 and 65,536 bytes counted.
        if (command == 102) data += length - 12;
        if (command == 104) return data;
    }
}

void BM_RFBFileCopyUpload(benchmark::State& state)
{
    const std::string& file = fileCopyBenchFile();
    uint64_t sent = 0;
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        uint64_t received = 0;
        std::thread peer([&] { received = fileCopyBenchDiscard(pair[1]); });
        {
            YSmartPtr<FileCopyBenchOutput> output = YMake<FileCopyBenchOutput>(pair[0]);
            YSmartPtr<RFBNetworkDest> writer = YMake<RFBNetworkDest>(output.get());
            YSmartPtr<RFBAppleFileTransferManagerImpl> manager = YMake<RFBAppleFileTransferManagerImpl>();
            manager->setUp(writer.get(), YString::stringWithUTF8String("bench").get());
            YSmartPtr<YMutableArray> paths = YMutableArray::arrayWithObject(YString::stringWithUTF8String(file.c_str()).get());
            manager->sendItems(paths.get(), YString::stringWithUTF8String("/tmp").get());
            manager->outputDrained();
            // Waits inside the block so that the manager, writer and output stay alive until the
            // peer has seen the end of the session. The join also makes received readable here
            // without a lock.
            peer.join();
            manager->cancelAll();
        }
        close(pair[0]);
        close(pair[1]);
        if (received != kFileCopyBenchSize) state.SkipWithError("not every byte arrived");
        sent += received;
    }
    state.SetBytesProcessed(int64_t(sent));
}
BENCHMARK(BM_RFBFileCopyUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(halvane::bench::iterations(3));

void BM_RFBFileCopyReadWriteReference(benchmark::State& state)
{
    const std::string& file = fileCopyBenchFile();
    uint64_t sent = 0;
    std::vector<uint8_t> chunk(kFileCopyBenchChunk);
    for (auto _ : state) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        uint64_t received = 0;
        std::thread peer([&] {
            std::vector<uint8_t> sink(kFileCopyBenchChunk);
            for (ssize_t n; (n = recv(pair[1], sink.data(), sink.size(), 0)) > 0;)
                received += uint64_t(n);
        });
        const int fd = open(file.c_str(), O_RDONLY);
        for (ssize_t n; (n = read(fd, chunk.data(), chunk.size())) > 0;)
            if (write(pair[0], chunk.data(), size_t(n)) != n) break;
        close(fd);
        // Ends the stream so that the peer's recv() returns 0; without it the join below would
        // wait forever.
        shutdown(pair[0], SHUT_WR);
        peer.join();
        close(pair[0]);
        close(pair[1]);
        // Adds what the peer received, not what was read from the file, so the rate covers only
        // bytes that crossed the socket.
        sent += received;
    }
    state.SetBytesProcessed(int64_t(sent));
}
BENCHMARK(BM_RFBFileCopyReadWriteReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(halvane::bench::iterations(3));

} // namespace
