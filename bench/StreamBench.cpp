// Stream speed, each against a reference in the same program (compare bytes per second, or
// time, as a ratio): ring-buffer traffic in 4 KiB pieces against memcpy, variable-length
// integers against a plain loop, reading a data stream fully against memcpy, and reading a file
// through the file stream against a read(2) loop.

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YString.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPiece = 4096;
constexpr size_t kRingTotal = size_t{16} << 20;
constexpr size_t kBlock = size_t{64} << 10;
constexpr size_t kFileSize = size_t{64} << 20;
constexpr size_t kFileRead = size_t{64} << 10;
constexpr size_t kValues = 4096;

std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

void BM_RingBufferWriteRead4KiB(benchmark::State& state)
{
    const std::vector<uint8_t> in = pattern(kPiece);
    std::vector<uint8_t> out(kPiece);
    YRingBuffer ring;
    ring.resize(3 * kPiece); // a capacity that makes the pieces wrap
    for (auto _ : state) {
        for (size_t done = 0; done < kRingTotal; done += kPiece) {
            ring.write(in.data(), kPiece);
            ring.read(out.data(), kPiece);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRingTotal));
}
BENCHMARK(BM_RingBufferWriteRead4KiB);

void BM_MemcpyInAndOut4KiB(benchmark::State& state)
{
    const std::vector<uint8_t> in = pattern(kPiece);
    std::vector<uint8_t> middle(3 * kPiece);
    std::vector<uint8_t> out(kPiece);
    size_t at = 0;
    for (auto _ : state) {
        for (size_t done = 0; done < kRingTotal; done += kPiece) {
            std::memcpy(middle.data() + at, in.data(), kPiece);
            benchmark::ClobberMemory();
            std::memcpy(out.data(), middle.data() + at, kPiece);
            at = (at + kPiece) % middle.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRingTotal));
}
BENCHMARK(BM_MemcpyInAndOut4KiB);

std::vector<int64_t> randomValues()
{
    std::mt19937_64 random(99);
    std::vector<int64_t> values(kValues);
    for (int64_t& v : values)
        v = static_cast<int64_t>(random()) >> (random() % 64);
    return values;
}

// Values go out in messages of 256 (at most 2560 bytes each), the way protocol code builds a
// message in a buffer on the stack and hands it on; both sides see the same values.
constexpr size_t kPerMessage = 256;

void BM_VarIntEncodeDecode(benchmark::State& state)
{
    const std::vector<int64_t> values = randomValues();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t first = 0; first < kValues; first += kPerMessage) {
            YWriteByteBuffer buffer;
            for (size_t i = first; i < first + kPerMessage; ++i)
                buffer.writeVarInt(values[i]);
            YReadByteBuffer reader(buffer.bytes(), buffer.length());
            int64_t value = 0;
            while (reader.readVarInt(&value) == 0)
                sum += static_cast<uint64_t>(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValues));
}
BENCHMARK(BM_VarIntEncodeDecode);

// The plain reference: the same zigzag groups written and read by an open-coded loop.
void BM_PlainVarIntLoop(benchmark::State& state)
{
    const std::vector<int64_t> values = randomValues();
    std::vector<uint8_t> bytes(kValues * 10);
    for (auto _ : state) {
        size_t n = 0;
        for (int64_t v : values) {
            uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
            while (z >= 0x80) {
                bytes[n++] = static_cast<uint8_t>(z | 0x80);
                z >>= 7;
            }
            bytes[n++] = static_cast<uint8_t>(z);
        }
        uint64_t sum = 0;
        for (size_t i = 0; i < n;) {
            uint64_t z = 0;
            for (unsigned shift = 0;; shift += 7) {
                const uint8_t b = bytes[i++];
                z |= static_cast<uint64_t>(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
            }
            sum += (z >> 1) ^ (0 - (z & 1));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kValues));
}
BENCHMARK(BM_PlainVarIntLoop);

void BM_DataInputStreamReadFully64KiB(benchmark::State& state)
{
    const std::vector<uint8_t> in = pattern(kBlock);
    std::vector<uint8_t> out(kBlock);
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithBytes(in.data(), in.size());
    for (auto _ : state) {
        stream->setBytes(in.data(), in.size());
        uint64_t count = 0;
        stream->readFully(out.data(), kBlock, &count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_DataInputStreamReadFully64KiB);

void BM_Memcpy64KiB(benchmark::State& state)
{
    const std::vector<uint8_t> in = pattern(kBlock);
    std::vector<uint8_t> out(kBlock);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_Memcpy64KiB);

// A file in the temporary folder, written once and left in the page cache.
const std::string& benchFile()
{
    static const std::string path = [] {
        const char* folder = getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/halvane-stream-bench.bin";
        const std::vector<uint8_t> block = pattern(kFileRead);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (size_t done = 0; fd >= 0 && done < kFileSize; done += block.size())
            if (write(fd, block.data(), block.size()) < 0) break;
        if (fd >= 0) close(fd);
        return name;
    }();
    return path;
}

void BM_FileInputStreamSequential(benchmark::State& state)
{
    YSmartPtr<YString> path = YString::stringWithUTF8String(benchFile().c_str());
    std::vector<uint8_t> buffer(kFileRead);
    for (auto _ : state) {
        YSmartPtr<YFileInputStream> stream = YFileInputStream::inputStreamWithPath(path);
        uint64_t count = 0;
        while (stream->read(buffer.data(), buffer.size(), &count) == 0)
            benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_FileInputStreamSequential)->Unit(benchmark::kMillisecond);

void BM_ReadLoopSequential(benchmark::State& state)
{
    const std::string& path = benchFile();
    std::vector<uint8_t> buffer(kFileRead);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, buffer.data(), buffer.size()) > 0)
            benchmark::DoNotOptimize(buffer.data());
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadLoopSequential)->Unit(benchmark::kMillisecond);

} // namespace
