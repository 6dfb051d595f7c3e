// Bulk compression of the RDP stack against zlib on one screen-like corpus, in output bytes a second:
//   decompress_rdp_5 (MPPC, 64 KB history)    target: >= 0.5x zlib inflate of the corpus compressed by zlib
//   zgfx_decompress (RDP 8.0)                 target: >= 0.5x zlib inflate
//   compress_rdp (MPPC RDP 5.0)               target: >= 0.3x zlib deflate at level 1
// The RDP 8.0 blocks are made here by a small greedy encoder (the stack has no RDP 8.0 compressor).

#include "RDP/codec/BulkDecompression.h"
#include "RDP/codec/MppcCompressor.h"
#include "RDP/codec/ScreenLikeBytesForTests.h"
#include "RDP/codec/Zgfx.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures MPPC and RDP 8.0 decompression and MPPC compression, each against zlib on the same
// generated corpus. A fixed seed makes corpus() return equal data whenever it is called, so a
// benchmark and its reference can each build their own copy. Packets are prepared before the
// timing loops and decoded in the order they were encoded, because later ones may refer back to
// the bytes of earlier ones. The rates count uncompressed bytes on both sides.
constexpr int kPdus = 64;

std::vector<std::vector<uint8_t>> corpus()
{
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> pdus;
    for (int i = 0; i < kPdus; i++) {
        // Asks for 4000 to 11999 bytes, so the whole corpus stays below 768 KB.
        size_t size = 4000 + rng() % 8000;
        pdus.push_back(halvane::test::screenLikeBytes(rng, size));
    }
    return pdus;
}

size_t totalBytes(const std::vector<std::vector<uint8_t>>& pdus)
{
    size_t n = 0;
    for (const auto& p : pdus) n += p.size();
    return n;
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& pdus)
{
    std::vector<uint8_t> all;
    for (const auto& p : pdus) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<uint8_t> zlibCompressed(const std::vector<uint8_t>& data, int level)
{
    // compressBound gives the worst case, which compress2 needs as room. It then overwrites size
    // with the real length, and the vector is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, data.data(), uLong(data.size()), level);
    out.resize(size);
    return out;
}

// Inflates the corpus as one zlib stream, so zlib's matches may also reach across packet borders.
void inflateReference(benchmark::State& state)
{
    std::vector<uint8_t> all = joined(corpus());
    std::vector<uint8_t> packed = zlibCompressed(all, Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(all.size());
    for (auto _ : state) {
        // An in and out value: the room going in, the length coming out. It is set again each
        // round for that reason.
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(all.size()));
}

// The decoder needs the encoder's flags with the bytes, since they tell whether the packet is
// compressed at all.
struct Packet {
    int flags;
    std::vector<uint8_t> bytes;
};

void BM_DecompressRdp5(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> pdus = corpus();
    rdp_mppc_enc* enc = mppc_enc_new(MPPC_PROTOCOL_RDP5);
    std::vector<Packet> packets;
    for (const auto& p : pdus) {
        compress_rdp(enc, p.data(), int(p.size()));
        // A packet that did not compress travels as its plain bytes with its flags. Compressed
        // output is copied out, because the one encoder goes on to the next packet.
        if (enc->flags & PACKET_COMPRESSED)
            packets.push_back({enc->flags, std::vector<uint8_t>(enc->outputBufferPlus, enc->outputBufferPlus + enc->bytes_in_opb)});
        else
            packets.push_back({enc->flags, p});
    }
    mppc_enc_free(enc);
    rdp_mppc_dec* dec = bulk_context_new();
    size_t produced = 0;
    for (auto _ : state) {
        // The first packet starts at the history's front, so every round decodes the same way.
        for (const Packet& p : packets) {
            uint32_t offset = 0, length = 0;
            if (!mppc_decompress(dec, p.bytes.data(), int(p.bytes.size()),
                                 p.flags | (&p == &packets[0] ? PACKET_AT_FRONT : 0), &offset, &length))
                state.SkipWithError("a packet did not decode");
            // Adds up over all rounds, so the total below is not multiplied by the iteration
            // count.
            produced += length;
        }
        benchmark::DoNotOptimize(dec->history_buf);
    }
    bulk_context_free(dec);
    state.SetBytesProcessed(int64_t(produced));
}

void BM_DecompressRdp5_ZlibInflate(benchmark::State& state)
{
    inflateReference(state);
}

// A greedy RDP 8.0 encoder: literals (0 and 8 bits), and matches by a hash of three bytes.
class ZgfxWriter {
public:
    // Appends the low n bits of the value, highest first, so put(17, 5) writes 10001. With n = 0
    // it writes nothing, which putCount() relies on.
    void put(uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) {
            current_ = uint8_t((current_ << 1) | ((value >> i) & 1));
            if (++held_ == 8) bytes_.push_back(current_), held_ = 0, current_ = 0;
        }
    }
    std::vector<uint8_t> finish()
    {
        // Taken before the padding, which resets held_. After 13 bits five are held, so three zero
        // bits fill the byte and a final byte of 3 tells the decoder to ignore them. Call this
        // once for each writer.
        uint8_t spare = uint8_t(held_ ? 8 - held_ : 0);
        if (held_) put(0, spare);
        bytes_.push_back(spare);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    uint8_t current_ = 0;
    unsigned held_ = 0;
};

void putDistance(ZgfxWriter& w, uint32_t d)
{
    // Each class has a prefix of n bits, then the distance less its base in the given number of
    // bits. The ranges join without gaps: 0 to 31, 32 to 159, and so on. A distance of 200 falls
    // in the class from 160: prefix 19, then 40 in 9 bits.
    static const struct {
        unsigned n;
        uint32_t code, bits, base;
    } classes[] = {{5, 17, 5, 0},      {5, 18, 7, 32},       {5, 19, 9, 160},      {5, 20, 10, 672},
                   {5, 21, 12, 1696},  {6, 44, 14, 5792},    {6, 45, 15, 22176},   {7, 92, 18, 54944},
                   {7, 93, 20, 317088}, {8, 188, 20, 1365664}, {8, 189, 21, 2414240}};
    for (const auto& c : classes)
        if (d >= c.base && d < c.base + (1u << c.bits)) return w.put(c.code, c.n), w.put(d - c.base, c.bits);
}

// The count must be at least 3. Larger ones take the j for which 4 << j <= count < 8 << j: for 20,
// j is 2, giving 1, 11, 0 and then 20 - 16 = 4 in four bits, or 11100100.
void putCount(ZgfxWriter& w, uint32_t count)
{
    if (count == 3) return w.put(0, 1);
    unsigned j = 0;
    while (count >= (8u << j)) j++;
    w.put(1, 1), w.put((1u << j) - 1, j), w.put(0, 1), w.put(count - (4u << j), 2 + j);
}

std::vector<std::vector<uint8_t>> zgfxBlocks(const std::vector<std::vector<uint8_t>>& pdus)
{
    std::vector<uint8_t> history;
    // The latest position seen for each hash, or -1. Positions rather than pointers, because
    // history may move when it grows.
    std::vector<int64_t> table(1 << 16, -1);
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& p : pdus) {
        size_t start = history.size();
        history.insert(history.end(), p.begin(), p.end());
        ZgfxWriter w;
        for (size_t i = start; i < history.size();) {
            uint32_t h = i + 3 <= history.size() ? (history[i] * 33u * 33u + history[i + 1] * 33u + history[i + 2]) & 0xFFFF : 0;
            // Fewer than three bytes left cannot start a match, so they go out as literals. The
            // old entry is read before the table is updated, which keeps the distance at 1 or
            // more.
            int64_t seen = i + 3 <= history.size() ? table[h] : -1;
            if (i + 3 <= history.size()) table[h] = int64_t(i);
            // Different triples can share a hash, so the bytes themselves are compared. A match
            // may overlap its own output: six equal bytes not seen before become one literal and a
            // match of distance 1, count 5.
            if (seen >= 0 && std::memcmp(&history[size_t(seen)], &history[i], 3) == 0) {
                uint32_t n = 3;
                while (i + n < history.size() && n < 60000 && history[size_t(seen) + n] == history[i + n]) n++;
                putDistance(w, uint32_t(i - size_t(seen)));
                putCount(w, n);
                i += n;
            } else {
                w.put(0, 1), w.put(history[i], 8);
                i++;
            }
        }
        std::vector<uint8_t> block = {ZGFX_SEGMENTED_SINGLE, 0x24};
        std::vector<uint8_t> payload = w.finish();
        block.insert(block.end(), payload.begin(), payload.end());
        blocks.push_back(block);
    }
    return blocks;
}

void BM_ZgfxDecompress(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> blocks = zgfxBlocks(corpus());
    ZGFX_CONTEXT* z = zgfx_context_new(0);
    size_t produced = 0;
    for (auto _ : state) {
        zgfx_context_reset(z, 0); // every round meets the history it was encoded against
        for (const auto& b : blocks) {
            unsigned char* out = nullptr;
            unsigned int size = 0;
            if (zgfx_decompress(z, b.data(), unsigned(b.size()), &out, &size, 0) != 1) {
                state.SkipWithError("a block did not decode");
                break;
            }
            produced += size;
            // Each call hands back a buffer that the caller frees.
            std::free(out);
        }
    }
    zgfx_context_free(z);
    state.SetBytesProcessed(int64_t(produced));
}

void BM_ZgfxDecompress_ZlibInflate(benchmark::State& state)
{
    inflateReference(state);
}

void BM_CompressRdp(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> pdus = corpus();
    rdp_mppc_enc* enc = mppc_enc_new(MPPC_PROTOCOL_RDP5);
    for (auto _ : state) {
        // The encoder lives across rounds, so its history carries over from one round to the next.
        for (const auto& p : pdus) compress_rdp(enc, p.data(), int(p.size()));
        benchmark::DoNotOptimize(enc->outputBufferPlus);
    }
    mppc_enc_free(enc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes(pdus)));
}

void BM_CompressRdp_ZlibDeflate1(benchmark::State& state)
{
    std::vector<uint8_t> all = joined(corpus());
    std::vector<uint8_t> out(compressBound(uLong(all.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, all.data(), uLong(all.size()), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(all.size()));
}

} // namespace

// Benchmarks run in the order of registration, so each result is printed right above its zlib
// reference.
BENCHMARK(BM_DecompressRdp5);
BENCHMARK(BM_DecompressRdp5_ZlibInflate);
BENCHMARK(BM_ZgfxDecompress);
BENCHMARK(BM_ZgfxDecompress_ZlibInflate);
BENCHMARK(BM_CompressRdp);
BENCHMARK(BM_CompressRdp_ZlibDeflate1);
