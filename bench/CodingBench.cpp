// Speed of the codings against the library or a plain loop underneath, each pair on the same
// bytes: compare the pair's bytes (or items) per second as a ratio.
//
//   YGZipStream, level 6, 16 MiB of text  against deflate into one large buffer
//   YGUnZipStream of the same body        against inflate into one large buffer
//   part-wise inflate in 4 KiB pieces     against inflate of the whole body
//   crypt stream write and read of 1 MiB  against EVP AES-128-CBC encrypt plus decrypt
//   YBinaryDecoder::setData plus a lookup of every field of a 20-field message
//                                         against a single-pass varint scanner
//   YBitStreamReader reads and peeks      against a reader with a 64-bit cache
// (YAESCryptorCBC against EVP_EncryptUpdate is in CryptoBench.)

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/BitStream/YBitStreamReader.h"
#include "ZoduDideruz/CryptStream/YCryptInputStream.h"
#include "ZoduDideruz/CryptStream/YCryptOutputStream.h"
#include "ZoduDideruz/ZLib/YGUnZipStream.h"
#include "ZoduDideruz/ZLib/YGZipStream.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Times the library's streams, message decoder and bit reader beside a direct zlib, EVP or
// hand-written version of the same job. The inputs are function-local statics built on first use:
// text() makes the pseudo-random words, gzipBody() compresses them, and message() encodes the
// tagged fields. Both sides of a pair read the same buffer and report through the same counter, so
// only the ratio between them means anything. The two sides must therefore keep equal levels,
// wrappers, keys and field patterns. A change to one side, or to a shared input, has to be carried
// over to its partner.
constexpr size_t kTextSize = size_t{16} << 20;

const std::vector<uint8_t>& text()
{
    static const std::vector<uint8_t> bytes = [] {
        // The separators are part of the words, so the generator appends them with no further
        // step. The 14 in the index below must equal the number of entries here.
        static const char* const words[] = {"remote ", "desktop ", "frame ",   "buffer ",   "the ",
                                            "of ",     "pixel ",   "update\n", "keyboard ", "clipboard ",
                                            "zlib ",   "stream ",  "a ",       "cursor "};
        std::vector<uint8_t> b;
        b.reserve(kTextSize);
        uint32_t x = 17;
        while (b.size() < kTextSize) {
            x = x * 1103515245u + 12345u;
            // Takes the upper half of the generator's state, because the low bits of a generator
            // that wraps at a power of two repeat after very few steps.
            const char* word = words[(x >> 16) % 14];
            b.insert(b.end(), word, word + std::strlen(word));
        }
        // The last word may run past the end: the loop can enter one byte short and add the ten
        // bytes of "clipboard ", leaving nine too many. Users pass kTextSize as the length, so the
        // size has to be exact.
        b.resize(kTextSize);
        return b;
    }();
    return bytes;
}

// The text as a gzip body (level 6).
const std::vector<uint8_t>& gzipBody()
{
    static const std::vector<uint8_t> body = [] {
        z_stream s{};
        // Window bits of 31 are 15 for a 32 KiB window plus 16 for a gzip header and trailer. The
        // reference benchmarks repeat this number, and the stream classes get kYZLibModeGZip for
        // the same format.
        deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        // The bound is asked for after the init, so it counts the chosen level and the gzip
        // wrapper. With that much room a single Z_FINISH call completes the body.
        std::vector<uint8_t> out(deflateBound(&s, uLong(kTextSize)));
        s.next_in = const_cast<Bytef*>(text().data());
        s.avail_in = uInt(kTextSize);
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        deflate(&s, Z_FINISH);
        // Cuts the buffer from the worst-case bound to the bytes really produced, since callers
        // use size() as the length of the body.
        out.resize(s.total_out);
        deflateEnd(&s);
        return out;
    }();
    return body;
}

void setBytes(benchmark::State& state, size_t perIteration)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// Deflate.

void BM_YGZipStream_Level6_16MiB(benchmark::State& state)
{
    gzipBody(); // made before timing
    for (auto _ : state) {
        // Asks for the reference body's size plus 64 KiB, so a body about as long as zlib's own
        // fits the capacity requested up front.
        YSmartPtr<YMutableData> data = YMutableData::dataWithCapacity(gzipBody().size() + 65536);
        YSmartPtr<YDataOutputStream> target = YMake<YDataOutputStream>(data.get());
        YSmartPtr<YGZipStream> stream = YMake<YGZipStream>(kYZLibModeGZip);
        stream->setTargetStream(target);
        stream->setCompressionLevel(6);
        stream->write(text().data(), kTextSize);
        // Ending the body belongs to the timed work, as the reference also finishes its body with
        // Z_FINISH in each pass.
        stream->finish();
        benchmark::DoNotOptimize(data->length());
    }
    setBytes(state, kTextSize);
}
BENCHMARK(BM_YGZipStream_Level6_16MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate_Level6_16MiB(benchmark::State& state)
{
    // The loop below uses the same settings and input as gzipBody(), so its output has that same
    // length and fits in one call. Sizing the buffer also builds both inputs before the clock
    // starts.
    std::vector<uint8_t> out(gzipBody().size() + 65536);
    for (auto _ : state) {
        z_stream s{};
        deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        s.next_in = const_cast<Bytef*>(text().data());
        s.avail_in = uInt(kTextSize);
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        deflate(&s, Z_FINISH);
        benchmark::DoNotOptimize(s.total_out);
        deflateEnd(&s);
    }
    setBytes(state, kTextSize);
}
BENCHMARK(BM_ZlibDeflate_Level6_16MiB)->Unit(benchmark::kMillisecond);

// Inflate (bytes per second of output).

void BM_YGUnZipStream_16MiB(benchmark::State& state)
{
    gzipBody(); // made before timing
    std::vector<uint8_t> out(kTextSize);
    for (auto _ : state) {
        YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeGZip);
        stream->setSourceStream(YDataInputStream::inputStreamWithBytes(gzipBody().data(), gzipBody().size()));
        // The cast fits: the body cannot exceed deflate's bound for 16 MiB, far below the int32_t
        // limit.
        stream->setCompressedLength(int32_t(gzipBody().size()));
        uint64_t total = 0, count = 0;
        // A read may deliver less than asked, so each one continues at out + total. The loop stops
        // at the full size, at a non-zero result, or at a successful read of zero bytes, which
        // would otherwise repeat forever.
        while (total < kTextSize && stream->read(out.data() + total, kTextSize - total, &count) == 0 && count)
            total += count;
        benchmark::DoNotOptimize(total);
    }
    setBytes(state, kTextSize);
}
BENCHMARK(BM_YGUnZipStream_16MiB)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate_16MiB(benchmark::State& state)
{
    std::vector<uint8_t> out(kTextSize);
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, 31);
        s.next_in = const_cast<Bytef*>(gzipBody().data());
        s.avail_in = uInt(gzipBody().size());
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        // The output buffer holds exactly the uncompressed size and the whole body is supplied, so
        // one Z_FINISH call is enough.
        inflate(&s, Z_FINISH);
        benchmark::DoNotOptimize(s.total_out);
        inflateEnd(&s);
    }
    setBytes(state, kTextSize);
}
BENCHMARK(BM_ZlibInflate_16MiB)->Unit(benchmark::kMillisecond);

void BM_YZLibHelperPartWise_4KiBPieces_16MiB(benchmark::State& state)
{
    std::vector<uint8_t> out(kTextSize);
    for (auto _ : state) {
        YSmartPtr<YZLibHelper> helper = YMake<YZLibHelper>();
        // The write position and the remaining room are set once per pass and handed over by
        // address, so they carry the output from one piece to the next. The source pointer and
        // length are set afresh from the offset for each piece.
        uint8_t* dst = out.data();
        uint32_t room = uint32_t(out.size());
        for (size_t offset = 0; offset < gzipBody().size(); offset += 4096) {
            const uint8_t* src = gzipBody().data() + offset;
            // The last piece is usually short: a body of 10000 bytes would go in as 4096, 4096 and
            // 1808.
            uint32_t length = uint32_t(std::min<size_t>(4096, gzipBody().size() - offset));
            helper->decompressBufferPart(&src, &length, &dst, &room, false, kYZLibModeGZip);
        }
        benchmark::DoNotOptimize(room);
    }
    setBytes(state, kTextSize);
}
BENCHMARK(BM_YZLibHelperPartWise_4KiBPieces_16MiB)->Unit(benchmark::kMillisecond);
// The same reference again, so that each benchmark here has its own right after it.
BENCHMARK(BM_ZlibInflate_16MiB)->Name("BM_ZlibInflateWholeBody_16MiB")->Unit(benchmark::kMillisecond);

// Crypt streams: write 1 MiB through the encrypting stream, read it back through the decrypting one.

constexpr size_t kCryptSize = size_t{1} << 20;
// Sixteen bytes select AES-128. The streams and the EVP reference share this key, so both sides
// run the same number of rounds.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_CryptStreamRoundTrip_1MiB(benchmark::State& state)
{
    const uint8_t* plain = text().data();
    std::vector<uint8_t> back(kCryptSize);
    YSmartPtr<YData> key = YData::dataWithBytes(kKey, 16);
    for (auto _ : state) {
        // Leaves 1088 bytes above the plain size (1024 + 64) for anything the encrypting stream
        // adds to the data.
        YSmartPtr<YMutableData> wire = YMutableData::dataWithCapacity(kCryptSize + kCryptSize / 1024 + 64);
        YSmartPtr<YCryptOutputStream> out =
            YMake<YCryptOutputStream>(YMake<YDataOutputStream>(wire.get()).get());
        out->setKey(key);
        out->write(plain, kCryptSize);
        YSmartPtr<YCryptInputStream> in =
            YMake<YCryptInputStream>(YDataInputStream::inputStreamWithData(wire).get());
        in->setKey(key);
        uint64_t total = 0, count = 0;
        while (total < kCryptSize && in->read(back.data() + total, kCryptSize - total, &count) == 0)
            total += count;
        benchmark::DoNotOptimize(total);
    }
    setBytes(state, kCryptSize);
}
BENCHMARK(BM_CryptStreamRoundTrip_1MiB);

void BM_EVP_AES128CBC_EncryptDecrypt_1MiB(benchmark::State& state)
{
    std::vector<uint8_t> wire(kCryptSize), back(kCryptSize);
    const uint8_t zero[16] = {};
    for (auto _ : state) {
        // Contexts are created and keyed in every pass because the stream side also builds its
        // streams and sets their keys in every pass.
        EVP_CIPHER_CTX* e = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(e, EVP_aes_128_cbc(), nullptr, kKey, zero);
        // 1 MiB is a whole number of 16-byte blocks, so without padding the encrypted size equals
        // the plain size and wire needs no extra block.
        EVP_CIPHER_CTX_set_padding(e, 0);
        int moved = 0;
        EVP_EncryptUpdate(e, wire.data(), &moved, text().data(), int(kCryptSize));
        EVP_CIPHER_CTX_free(e);
        EVP_CIPHER_CTX* d = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(d, EVP_aes_128_cbc(), nullptr, kKey, zero);
        // With padding on, the decrypting update would hold back the last block until a final
        // call, and the last 16 bytes of back would not be written.
        EVP_CIPHER_CTX_set_padding(d, 0);
        EVP_DecryptUpdate(d, back.data(), &moved, wire.data(), int(kCryptSize));
        EVP_CIPHER_CTX_free(d);
        benchmark::DoNotOptimize(back.data());
    }
    setBytes(state, kCryptSize);
}
BENCHMARK(BM_EVP_AES128CBC_EncryptDecrypt_1MiB);

// Tagged binary messages: 20 fields of mixed types, as a channel message carries them.

const std::vector<uint8_t>& message()
{
    static const std::vector<uint8_t> bytes = [] {
        YSmartPtr<YBinaryEncoder> e = YMake<YBinaryEncoder>();
        for (uint64_t field = 0; field < 20; ++field) {
            // The remainder by five picks the type: 0, 1 and 2 give integers, 3 gives bytes and 4
            // gives a double, so 20 fields hold 12, 4 and 4 of them. The decoder benchmark repeats
            // this test and must change with it.
            if (field % 5 == 3)
                e->encodeBytes("payload-bytes", 13, field);
            else if (field % 5 == 4)
                e->encodeDouble(double(field) / 3, field);
            else
                e->encodeInt64(int64_t(field * 1000003), field);
        }
        const uint8_t* b = static_cast<const uint8_t*>(e->data()->bytes());
        // Copies the bytes out, since the encoder is released when the lambda returns.
        return std::vector<uint8_t>(b, b + e->data()->length());
    }();
    return bytes;
}

void BM_YBinaryDecoder_Index20FieldsAndReadAll(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = message();
    for (auto _ : state) {
        // A new decoder in each pass keeps the cost of setData inside the measurement along with
        // the lookups.
        YBinaryDecoder decoder;
        decoder.setData(bytes.data(), bytes.size());
        int64_t sum = 0;
        for (uint64_t field = 0; field < 20; ++field) {
            if (field % 5 == 3) {
                uint8_t buffer[13] = {};
                decoder.decodeBytes(buffer, 13, field, 0);
                // The sum takes something from each field so that no read can be dropped as
                // unused. The reference adds the same parts: the integer, the truncated double, or
                // the first byte.
                sum += buffer[0];
            } else if (field % 5 == 4) {
                double d = 0;
                decoder.decodeDouble(&d, field, 0);
                sum += int64_t(d);
            } else {
                int64_t v = 0;
                decoder.decodeInt64(&v, field, 0);
                sum += v;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is a whole message, not a field, on both sides of the pair.
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_YBinaryDecoder_Index20FieldsAndReadAll);

// The reference: one pass over the message, taking each value as it comes.
void BM_PlainVarintScanner_20Fields(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = message();
    // Reads seven bits per byte, lowest group first, and moves p past them. The shift limit of 70
    // allows ten bytes, enough for 64 bits. The result is then unfolded from zigzag form, where
    // even numbers are positive and odd ones negative: bytes 96 01 (hex) give 22 + 128 = 150 and
    // so 75, while a single 05 gives -3.
    auto varint = [&](size_t& p) {
        uint64_t n = 0;
        for (int shift = 0; p < bytes.size() && shift < 70; shift += 7) {
            const uint8_t b = bytes[p++];
            n |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        return int64_t((n >> 1) ^ (0 - (n & 1)));
    };
    for (auto _ : state) {
        int64_t sum = 0;
        size_t p = 0;
        while (p < bytes.size()) {
            const int64_t key = varint(p);
            // The key passes through the same zigzag step as the values. Its low three bits choose
            // how the value is read, and the rest is ignored because the scan takes fields in the
            // order they come.
            switch (key & 7) {
            case 0:
                sum += varint(p);
                break;
            case 2: {
                double d;
                // Copied with memcpy because p can stand at any offset, where a direct load of a
                // double could be misaligned.
                std::memcpy(&d, bytes.data() + p, 8);
                p += 8;
                sum += int64_t(d);
                break;
            }
            default: { // copied out, as the decoder's getter does
                const int64_t length = varint(p);
                uint8_t buffer[13] = {};
                std::memcpy(buffer, bytes.data() + p, std::min<size_t>(size_t(length), sizeof buffer));
                sum += buffer[0];
                // Skips the full stated length, even where the copy above was capped at the 13
                // bytes of the buffer, so the next key is read from the right place.
                p += size_t(length);
            }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainVarintScanner_20Fields);

// Bit streams: Huffman-style decoding, peek 8 bits then consume a code length of 1 to 8, plus
// a field of 3 to 17 bits now and then.

constexpr size_t kBitBytes = size_t{1} << 20;

void BM_YBitStreamReader_PeekAndRead(benchmark::State& state)
{
    const uint8_t* bytes = text().data();
    for (auto _ : state) {
        YBitStreamReader reader;
        reader.init(bytes, int32_t(kBitBytes));
        uint64_t sum = 0;
        uint8_t code;
        uint16_t field;
        // Ends when fewer than eight bits are left, so up to seven bits at the tail go unread. The
        // reference stops under the same condition.
        while (reader.peekBits(8, &code) == 0) {
            // The low three bits of the peeked byte act as the code length, 1 to 8, which never
            // exceeds what the peek has just shown to be there.
            reader.skipBits((code & 7) + 1);
            // A field follows only when bits 4 and 5 are clear. Its width comes from the top two
            // bits and is 3, 7, 11 or 15, which fits the 16-bit variable: code 0x41 skips 2 bits,
            // then reads 7.
            if ((code & 0x30) == 0 && reader.readBits(3 + (code >> 6) * 4, &field) == 0) sum += field;
            sum += code;
        }
        benchmark::DoNotOptimize(sum);
    }
    setBytes(state, kBitBytes);
}
BENCHMARK(BM_YBitStreamReader_PeekAndRead);

// The reference: a reader that keeps up to 64 bits in a cache word.
struct CachedBitReader {
    const uint8_t* p;
    const uint8_t* end;
    // Unread bits sit at the top of the word, the next one in the highest position, and everything
    // below the valid ones is zero. refill() relies on that when it merges new bytes with OR.
    uint64_t cache = 0;
    int bits = 0;
    void refill()
    {
        // A whole byte fits only while at most 56 bits are held; beyond that the shift would turn
        // negative. With 10 bits held, the next byte is shifted by 46 and lands directly beneath
        // them. Afterwards at least 57 bits are ready unless the input has run out.
        while (bits <= 56 && p < end) {
            cache |= uint64_t(*p++) << (56 - bits);
            bits += 8;
        }
    }
    // Leaves the position alone and does not write v when it fails. n must be at least 1, since 0
    // would shift the 64-bit word by 64, which is undefined; the callers here ask for 8 bits or
    // for 3 to 15.
    bool peek(int n, uint32_t* v)
    {
        if (bits < n) refill();
        if (bits < n) return false;
        *v = uint32_t(cache >> (64 - n));
        return true;
    }
    bool skip(int n)
    {
        if (bits < n) refill();
        if (bits < n) return false;
        // Moves the next unread bit to the top and fills with zeros from below, which keeps the
        // layout refill() needs.
        cache <<= n;
        bits -= n;
        return true;
    }
};

void BM_CachedBitReader_PeekAndRead(benchmark::State& state)
{
    const uint8_t* bytes = text().data();
    for (auto _ : state) {
        CachedBitReader reader{bytes, bytes + kBitBytes};
        uint64_t sum = 0;
        uint32_t code, field;
        while (reader.peek(8, &code)) {
            reader.skip(int(code & 7) + 1);
            if ((code & 0x30) == 0) {
                const int n = 3 + int(code >> 6) * 4;
                // Peek and skip together stand for readBits on the other side. If the field runs
                // past the end, nothing is consumed and the outer loop goes on with the bits that
                // remain.
                if (reader.peek(n, &field)) {
                    reader.skip(n);
                    sum += field;
                }
            }
            sum += code;
        }
        benchmark::DoNotOptimize(sum);
    }
    setBytes(state, kBitBytes);
}
BENCHMARK(BM_CachedBitReader_PeekAndRead);

} // namespace
