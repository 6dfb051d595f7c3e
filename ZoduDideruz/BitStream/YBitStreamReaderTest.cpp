/*
 * Pins down the results, values and positions of the bit reader and the bytes made by the writer.
 * Tests on small literal buffers come first, then one that tries every start position in short
 * buffers, then a random run checked against a simple model. The writer is checked byte by byte
 * and finally by reading its output back. Success is 0 and a read past the end is -10, while a bad
 * count has its own codes. Each test builds its own reader or writer, so they share no state and
 * can run in any order.
 */
#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include "ZoduDideruz/BitStream/YBitStreamWriter.h"

#include "RizuDuvadudova/YObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(YBitStreamReader, ReadsFieldsAcrossBytes)
{
    // The bits are 1011 0100 0000 1111, split below into 101, 1010000 and 001111. The second field
    // spans both bytes.
    const uint8_t bytes[] = {0xB4, 0x0F};
    YBitStreamReader reader;
    reader.init(bytes, 2);
    uint16_t v = 0;
    EXPECT_EQ(reader.readBits(3, &v), 0);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(reader.readBits(7, &v), 0);
    EXPECT_EQ(v, 0x50);
    EXPECT_EQ(reader.readBits(6, &v), 0);
    EXPECT_EQ(v, 0x0F);
    // A marker value, to show that the failing read does not write to v.
    v = 77;
    EXPECT_EQ(reader.readBits(1, &v), -10);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(reader.bytesRemaining(), 0);
}

TEST(YBitStreamReader, CountsAndLimits)
{
    const uint8_t bytes[] = {0xA5, 0x5A, 0xFF};
    YBitStreamReader reader;
    reader.init(bytes, 3);
    uint8_t b = 0;
    // A count of zero and a count wider than the output are errors of their own, distinct from the
    // -10 for missing data.
    EXPECT_EQ(reader.readBitsToBuffer(0, &b), -1);
    EXPECT_EQ(reader.readBitsToBuffer(9, &b), -5);
    EXPECT_EQ(reader.skipBytes(2), 0);
    // On the last byte: 9 bits are not there, 3 are.
    EXPECT_EQ(reader.readBits(9, nullptr), -10);
    // The failed read must not have moved the reader: it is still at the start of the last byte.
    EXPECT_EQ(reader.bytePosition(), 2);
    EXPECT_EQ(reader.bitsLeftInByte(), 8);
    EXPECT_EQ(reader.readBitsToBuffer(3, &b), 0);
    EXPECT_EQ(b, 7);

    int32_t wide = 0;
    reader.init(bytes, 3);
    EXPECT_EQ(reader.readBits32(24, &wide), 0);
    EXPECT_EQ(wide, 0xA55AFF);
    uint64_t big = 0;
    // The first read takes the top bit of 0x80, so the 64-bit read starts at bit 1 and needs nine
    // bytes. Each byte comes out doubled, and the last, 7, becomes 0x0F because it takes in the
    // top bit of 0x81. The 7 bits left over are 0000001.
    const uint8_t nine[] = {0x80, 1, 2, 3, 4, 5, 6, 7, 0x81};
    reader.init(nine, 9);
    EXPECT_EQ(reader.readBits64(1, &big), 0);
    EXPECT_EQ(big, 1u);
    EXPECT_EQ(reader.readBits64(64, &big), 0);
    EXPECT_EQ(big, 0x00020406080A0C0Fu);
    EXPECT_EQ(reader.readBits64(7, &big), 0);
    EXPECT_EQ(big, 1u);
}

TEST(YBitStreamReader, PeekRestoresThePosition)
{
    // The bits are 1100 0011. After the first two, the next four are 0000 and all six that remain
    // are 000011, which is 3.
    const uint8_t bytes[] = {0xC3};
    YBitStreamReader reader;
    reader.init(bytes, 1);
    uint8_t b = 0;
    ASSERT_EQ(reader.readBitsToBuffer(2, &b), 0);
    EXPECT_EQ(reader.peekBits(4, &b), 0);
    EXPECT_EQ(b, 0);
    // Asks for 8 bits with 6 left. The two lines after it check that the failed peek also put the
    // position back.
    EXPECT_EQ(reader.peekBits(8, &b), -10);
    EXPECT_EQ(reader.bytePosition(), 0);
    EXPECT_EQ(reader.bitsLeftInByte(), 6);
    EXPECT_EQ(reader.peekBits(6, &b), 0);
    EXPECT_EQ(b, 3);
}

TEST(YBitStreamReader, PaddedPeekGivesZerosPastTheEnd)
{
    // Ten bytes, so that both the eight-byte load and the byte-at-a-time tail are crossed.
    const uint8_t bytes[] = {0xF0, 0x0F, 0xAA, 0x55, 0x01, 0x80, 0xFF, 0x00, 0xC3, 0x81};
    YBitStreamReader reader;
    reader.init(bytes, sizeof bytes);
    EXPECT_EQ(reader.peekBitsPadded(12), 0xF00u);
    EXPECT_EQ(reader.peekBitsPadded(32), 0xF00FAA55u);
    // Bit 60 is the low half of the 0x00 byte, so 20 bits remain: 0, C3, 81.
    ASSERT_EQ(reader.skipBits(60), 0);
    EXPECT_EQ(reader.peekBitsPadded(20), 0x0C381u);
    // Five bits more than are left: the real bits stay at the top of the result and five zeros
    // fill the bottom.
    EXPECT_EQ(reader.peekBitsPadded(25), 0x0C381u << 5);
    EXPECT_EQ(reader.bitsAvailable(), 20); // peeking moved nothing
    ASSERT_EQ(reader.skipBits(19), 0);
    // One bit is left, the final 1 of 0x81, and it lands in the top bit of the 8-bit result.
    EXPECT_EQ(reader.peekBitsPadded(8), 0x80u);
    ASSERT_EQ(reader.skipBits(1), 0);
    EXPECT_EQ(reader.peekBitsPadded(32), 0u);
}

TEST(YBitStreamReader, WindowHoldsTheNextBitsAndZerosAfterThem)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0xFF};
    YBitStreamReader reader;
    reader.init(bytes, sizeof bytes);
    // The count of real bits at the top of the window. Without it a caller could not tell zeros in
    // the data from the zeros that fill the rest.
    int32_t held = 0;
    EXPECT_EQ(reader.window(&held), 0x123456789ABCDEF0ull);
    EXPECT_EQ(held, 64);
    ASSERT_EQ(reader.skipBits(4), 0);
    // 60 bits still held: no reload, the low bits are zeros.
    EXPECT_EQ(reader.window(&held), 0x23456789ABCDEF00ull);
    EXPECT_EQ(held, 60);
    ASSERT_EQ(reader.skipBits(8), 0);
    // 52 held: loaded again from the position's byte, its first four bits shifted out.
    EXPECT_EQ(reader.window(&held), 0x456789ABCDEF00F0ull);
    EXPECT_EQ(held, 60);
    // Moves to bit 64, the start of the last two bytes, where too little is left to fill a window.
    ASSERT_EQ(reader.skipBits(52), 0);
    // The last 16 bits, then zeros.
    EXPECT_EQ(reader.window(&held), 0x0FFFull << 48);
    EXPECT_EQ(held, 16);
    ASSERT_EQ(reader.skipBits(16), 0);
    EXPECT_EQ(reader.window(&held), 0u);
    EXPECT_EQ(held, 0);
}

// Aligned calls work on the byte that holds the position, from its first bit, and move by whole
// bytes while the offset within the byte is kept.
TEST(YBitStreamReader, AlignedOperationsIgnoreTheBitOffset)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56};
    YBitStreamReader reader;
    reader.init(bytes, 3);
    uint8_t b = 0;
    ASSERT_EQ(reader.readBitsToBuffer(3, &b), 0);
    // Three bits of 0x12 are already read, yet the whole byte comes back. The reader then stands
    // three bits into 0x34, hence the 5 bits left.
    EXPECT_EQ(reader.readAlignedByte(&b), 0);
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(reader.bitsLeftInByte(), 5);
    uint8_t two[2] = {};
    EXPECT_EQ(reader.peekAlignedBytes(two, 2), 0);
    EXPECT_EQ(reader.bytePosition(), 1);
    // Only two bytes are left from the byte position. The request fails as a whole, so the
    // two-byte read after it still finds both.
    EXPECT_EQ(reader.readAlignedBytes(two, 3), -10);
    EXPECT_EQ(reader.readAlignedBytes(two, 2), 0);
    EXPECT_EQ(two[1], 0x56);
    EXPECT_EQ(reader.readAlignedByte(&b), -10);
    EXPECT_EQ(reader.skipBytes(1), -10);
}

TEST(YBitStreamReader, SkippingPastTheEndEndsTheStream)
{
    const uint8_t bytes[] = {0xFF, 0xFF};
    YBitStreamReader reader;
    reader.init(bytes, 2);
    EXPECT_EQ(reader.skipBits(16), 0);
    EXPECT_EQ(reader.bitsAvailable(), 0);
    reader.init(bytes, 2);
    EXPECT_EQ(reader.skipBits(5), 0);
    EXPECT_EQ(reader.bitsLeftInByte(), 3);
    // Finishing a byte exactly moves on to the next one, so the reader reports 8 bits left in byte
    // 1 and not 0 in byte 0.
    EXPECT_EQ(reader.skipBits(3), 0);
    EXPECT_EQ(reader.bytePosition(), 1);
    EXPECT_EQ(reader.bitsLeftInByte(), 8);
    reader.init(bytes, 2);
    // Unlike a failed read, a failed skip moves the reader to the end, so all the calls below
    // fail, even for a single bit.
    EXPECT_EQ(reader.skipBits(17), -10);
    uint8_t b;
    uint16_t w;
    EXPECT_EQ(reader.readBitsToBuffer(1, &b), -10);
    EXPECT_EQ(reader.readBits(1, &w), -10);
    EXPECT_EQ(reader.peekBits(1, &b), -10);
    EXPECT_EQ(reader.readAlignedByte(&b), -10);
    EXPECT_EQ(reader.skipBits(1), -10);
}

// The one rule for a read past the end, for every read at every position of buffers of 0 to 10
// bytes (held on the heap at their exact size, so that the sanitizer sees any byte fetched
// beyond): asking for exactly what is left succeeds, one bit more gives -10 and moves nothing,
// skipBits aside, which leaves the reader at the end.
TEST(YBitStreamReader, EveryReadPastTheEndFailsAlike)
{
    // Gives the reads one common signature, so that one loop can test them all. Each wrapper
    // presets its output to 0xEE bytes, and a failed call must hand that pattern back.
    struct Read {
        const char* name;
        int32_t width; // the most bits one call takes
        bool moves;    // whether a success moves the position
        YResult (*call)(YBitStreamReader&, int32_t n, uint64_t* value);
    };
    const Read reads[] = {
        {"readBitsToBuffer", 8, true,
         [](YBitStreamReader& r, int32_t n, uint64_t* v) {
             uint8_t b = 0xEE;
             YResult result = r.readBitsToBuffer(n, &b);
             *v = b;
             return result;
         }},
        {"readBits", 16, true,
         [](YBitStreamReader& r, int32_t n, uint64_t* v) {
             uint16_t w = 0xEEEE;
             YResult result = r.readBits(n, &w);
             *v = w;
             return result;
         }},
        {"readBits32", 32, true,
         [](YBitStreamReader& r, int32_t n, uint64_t* v) {
             // The value goes back through uint32_t so that a set top bit is not sign-extended
             // into the upper half of the 64-bit result.
             int32_t w = int32_t(0xEEEEEEEE);
             YResult result = r.readBits32(n, &w);
             *v = uint32_t(w);
             return result;
         }},
        {"readBits64", 64, true,
         [](YBitStreamReader& r, int32_t n, uint64_t* v) {
             *v = 0xEEEEEEEEEEEEEEEEu;
             return r.readBits64(n, v);
         }},
        {"peekBits", 8, false,
         [](YBitStreamReader& r, int32_t n, uint64_t* v) {
             uint8_t b = 0xEE;
             YResult result = r.peekBits(n, &b);
             *v = b;
             return result;
         }},
    };
    const uint8_t pattern[10] = {0xC3, 0x5A, 0x01, 0xFE, 0x80, 0x7F, 0x24, 0xDB, 0x99, 0x66};
    for (int32_t size = 0; size <= 10; ++size) {
        std::vector<uint8_t> heap(pattern, pattern + size);
        // The end position itself is included, and for an empty buffer it is the only one. There
        // skipBits(0) must still succeed, although a read of zero bits is an error.
        for (int64_t start = 0; start <= int64_t(size) * 8; ++start) {
            SCOPED_TRACE(testing::Message() << size << " bytes from bit " << start);
            YBitStreamReader reader;
            reader.init(heap.data(), size);
            ASSERT_EQ(reader.skipBits(start), 0);
            const int64_t left = reader.bitsAvailable();
            for (const Read& read : reads) {
                SCOPED_TRACE(read.name);
                // Skips reads too narrow for this count: 9 bits asked of readBitsToBuffer would
                // give -5 for the width and not -10 for the end.
                if (left + 1 <= read.width) {
                    // Works on a copy, so each read starts from the same position whatever the one
                    // before it did.
                    YBitStreamReader copy = reader;
                    uint64_t value = 0;
                    EXPECT_EQ(read.call(copy, int32_t(left + 1), &value), -10);
                    EXPECT_EQ(copy.bitsAvailable(), left);
                    // Value started at 0, so a nonzero result shows that the 0xEE preset came
                    // through.
                    EXPECT_NE(value, 0u) << "the out-parameter is left alone";
                }
                // Zero bits left is excluded because a count of zero is an error in itself.
                if (left >= 1 && left <= read.width) {
                    YBitStreamReader copy = reader;
                    uint64_t value = 0;
                    EXPECT_EQ(read.call(copy, int32_t(left), &value), 0);
                    EXPECT_EQ(copy.bitsAvailable(), read.moves ? 0 : left);
                    // Builds the answer one bit at a time. For size 1 and start 5, the last three
                    // bits of 0xC3 are 011, so 3 is expected.
                    uint64_t expected = 0;
                    for (int64_t bit = start; bit < int64_t(size) * 8; ++bit)
                        expected = expected << 1 | ((heap[size_t(bit / 8)] >> (7 - bit % 8)) & 1);
                    EXPECT_EQ(value, expected);
                }
            }
            // The byte-wise reads: whole bytes from the bit position, or from the byte position.
            std::vector<uint8_t> out(size_t(size) + 1, 0xEE);
            YBitStreamReader copy = reader;
            // Reads byte by byte up to the failure. With 20 bits left it asks for 3 bytes, gets 2
            // and leaves 4 bits. The output has room for size + 1 bytes, the largest count asked
            // for here.
            EXPECT_EQ(copy.readBytes(out.data(), int32_t(left / 8) + 1), -10);
            EXPECT_EQ(copy.bitsAvailable(), left % 8) << "the whole bytes before the failure stay read";
            // Counted from the start of the current byte, as aligned calls ignore the offset: size
            // 3 at bit 12 gives 3 - 1 = 2.
            const int32_t fromByte = size - reader.bytePosition();
            copy = reader;
            EXPECT_EQ(copy.readAlignedBytes(out.data(), fromByte + 1), -10);
            EXPECT_EQ(copy.peekAlignedBytes(out.data(), fromByte + 1), -10);
            EXPECT_EQ(copy.skipBytes(fromByte + 1), -10);
            // The three calls above fail before moving, in contrast to readBytes, which keeps what
            // it has read.
            EXPECT_EQ(copy.bitsAvailable(), left);
            EXPECT_EQ(copy.skipBits(left + 1), -10);
            EXPECT_EQ(copy.bitsAvailable(), 0) << "a skip past the end ends the stream";
            EXPECT_EQ(copy.peekBitsPadded(32), 0u);
            uint8_t b = 0xEE;
            EXPECT_EQ(copy.readAlignedByte(&b), -10);
            EXPECT_EQ(b, 0xEE);
        }
    }
}

// Random mixes of every operation on a 41-byte buffer (so the reads cross the end of a cached
// word and the last, shorter one) against a model that takes the bits one at a time.
TEST(YBitStreamReader, MixedOperationsMatchABitByBitModel)
{
    // A fixed seed, so a failure repeats with the same bytes and the same operations.
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(41);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    const int64_t total = int64_t(bytes.size()) * 8;
    // Bit 0 is the top bit of byte 0. Position 10, for example, is byte 1 shifted right by 5.
    auto bitsAt = [&](int64_t position, int32_t n) {
        uint64_t v = 0;
        for (int32_t i = 0; i < n; ++i, ++position)
            v = (v << 1) | ((bytes[size_t(position >> 3)] >> (7 - (position & 7))) & 1);
        return v;
    };
    for (int round = 0; round < 200; ++round) {
        YBitStreamReader reader;
        reader.init(bytes.data(), int32_t(bytes.size()));
        // The bit position the reader should have. Each case moves it by the rule for its
        // operation, and the check at the end of the loop compares the two.
        int64_t model = 0;
        while (model < total) {
            // Runs from 0 to 39, so zero counts and counts above 32 also reach the calls that must
            // refuse them.
            const int32_t n = int32_t(random() % 40);
            const bool fits = n <= total - model;
            switch (random() % 6) {
            case 0: {
                uint8_t v = 0;
                const YResult r = reader.peekBits(n % 9, &v);
                // A peek of 0 to 8 bits; model is not changed in either branch.
                if (n % 9 && n % 9 <= total - model) {
                    ASSERT_EQ(r, 0);
                    ASSERT_EQ(v, bitsAt(model, n % 9));
                } else {
                    ASSERT_LT(r, 0);
                }
                break;
            }
            case 1: {
                int32_t v = 0;
                const YResult r = reader.readBits32(n, &v);
                if (n && n <= 32 && fits) {
                    ASSERT_EQ(r, 0);
                    ASSERT_EQ(uint32_t(v), bitsAt(model, n));
                    model += n;
                } else {
                    ASSERT_LT(r, 0);
                }
                break;
            }
            case 2: {
                uint64_t v = 0;
                // Asks for 25 to 64 bits, all valid widths, so the only failure possible is
                // running out of data.
                const YResult r = reader.readBits64(n + 25, &v);
                if (n + 25 <= total - model) {
                    ASSERT_EQ(r, 0);
                    ASSERT_EQ(v, bitsAt(model, n + 25));
                    model += n + 25;
                } else {
                    ASSERT_EQ(r, -10);
                }
                break;
            }
            case 3:
                ASSERT_EQ(reader.skipBits(n), fits ? 0 : -10);
                // A skip too far puts the model at the end, which also finishes the round.
                model = fits ? model + n : total;
                break;
            case 4: {
                uint8_t v = 0;
                const YResult r = reader.readAlignedByte(&v);
                if (model / 8 < int64_t(bytes.size())) {
                    ASSERT_EQ(r, 0);
                    ASSERT_EQ(v, bytes[size_t(model / 8)]);
                    // Can pass the end: at bit 325 of 328 the byte index is 40, so the read
                    // succeeds and model becomes 333. The reader must then report -5 bits
                    // available, and the round ends.
                    model += 8;
                } else {
                    ASSERT_EQ(r, -10);
                }
                break;
            }
            default: {
                const YBitStreamReader saved = reader;
                uint16_t v = 0;
                (void)reader.readBits(n % 17, &v);
                reader = saved; // a copy keeps the position
                break;
            }
            }
            ASSERT_EQ(reader.bitsAvailable(), total - model);
        }
    }
}

TEST(YBitStreamWriter, PacksBitsMostSignificantFirst)
{
    YSmartPtr<YBitStreamWriter> writer = YMake<YBitStreamWriter>();
    // 101 followed by 00001 makes 1010 0001, which is 0xA1. The byte appears only once all 8 bits
    // are there.
    EXPECT_EQ(writer->writeBits8(3, 0b101), 0);
    EXPECT_EQ(writer->writeBits8(5, 0b00001), 0);
    ASSERT_EQ(writer->byteCount(), 1u);
    EXPECT_EQ(writer->bytes()[0], 0xA1);
    // Four bits stay pending and are not counted until the zero bits complete the byte as 0xF0.
    writer->writeBits16(4, 0xF);
    EXPECT_EQ(writer->byteCount(), 1u);
    writer->writeZeroBits(4);
    ASSERT_EQ(writer->byteCount(), 2u);
    EXPECT_EQ(writer->bytes()[1], 0xF0);
    // Appended bytes go ahead of pending bits.
    writer->writeOnes(3);
    // Lands at index 2 although three ones were written before it. Those wait for five zeros and
    // become 0xE0 at index 3.
    writer->appendByte(0x42);
    EXPECT_EQ(writer->byteCount(), 3u);
    writer->writeZeros(5);
    ASSERT_EQ(writer->byteCount(), 4u);
    EXPECT_EQ(writer->bytes()[2], 0x42);
    EXPECT_EQ(writer->bytes()[3], 0xE0);
    // writeBits8 narrows to 8 bits: more bits than that lead with zeros.
    writer->writeBits8(12, 0xFF);
    writer->writeZeroBits(4);
    EXPECT_EQ(writer->bytes()[4], 0x0F);
    EXPECT_EQ(writer->bytes()[5], 0xF0);
}

TEST(YBitStreamWriter, ReaderGivesBackWhatTheWriterWrote)
{
    std::mt19937_64 random(7);
    std::vector<std::pair<int32_t, uint64_t>> fields;
    YSmartPtr<YBitStreamWriter> writer = YMake<YBitStreamWriter>();
    int64_t total = 0;
    for (int i = 0; i < 2000; ++i) {
        const int32_t n = int32_t(random() % 64) + 1;
        // Keeps the low n bits, so the value compares equal when read back. 64 is handled apart
        // because shifting a 64-bit value by 64 is undefined.
        const uint64_t value = random() & (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1);
        fields.emplace_back(n, value);
        writer->writeBits64(n, value);
        total += n;
    }
    const uint8_t bytes[] = {1, 2, 3};
    // Fills up to the byte boundary and adds one full zero byte: a total ending 3 bits into a byte
    // gives 5 + 8 = 13. It also pushes out the last pending bits, which byteCount() would
    // otherwise miss.
    const int32_t padding = int32_t(8 - total % 8) % 8 + 8;
    writer->writeZeroBits(padding);
    writer->writeBytes(bytes, 3);
    YBitStreamReader reader;
    reader.init(writer->bytes(), int32_t(writer->byteCount()));
    for (const auto& [n, value] : fields) {
        uint64_t back = 0;
        // Stops at the first mismatch, since after a wrong read the later fields would be out of
        // step too.
        ASSERT_EQ(reader.readBits64(n, &back), 0);
        ASSERT_EQ(back, value) << n;
    }
    uint8_t tail[3] = {};
    ASSERT_EQ(reader.skipBits(padding), 0);
    EXPECT_EQ(reader.readBytes(tail, 3), 0);
    EXPECT_EQ(tail[2], 3);
}

} // namespace
