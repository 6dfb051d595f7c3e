/*
 * Compares the PER writers with fixed hex strings, then checks the readers against writer output
 * and against hand-written bytes. written turns what a writer lambda produced into hex, and
 * Reading opens a stream over such hex, so a writer's output can be fed straight to a reader. The
 * last two tests concern failure: with no bytes or too few, a reader must return FALSE and leave
 * the position at 0.
 */
#include "RDP/encoding/Per.h"

#include "RDP/encoding/StreamForTests.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {


using stream_for_tests::Reading;
using stream_for_tests::written;

// Arcs 0 and 1 share one byte, so on the wire these six numbers become 00 14 7c 00 01 after the
// length byte 05.
const unsigned char t124Oid[6] = {0, 0, 20, 124, 0, 1};

} // namespace

TEST(Per, WritersProduceTheAlignedEncodings)
{
    // The values sit on either side of each change of form: 127 and 128 for the length
    // determinant, 255, 256 and 65536 for the integer. The numeric strings have odd digit counts,
    // so their final nibble shows the zero fill.
    const std::pair<std::function<void(wStream*)>, std::string> cases[] = {
        {[](wStream* s) { per_write_length(s, 127); }, "7f"},
        {[](wStream* s) { per_write_length(s, 128); }, "8080"},
        {[](wStream* s) { per_write_length(s, 0x1234); }, "9234"},
        {[](wStream* s) { per_write_integer(s, 255); }, "01ff"},
        {[](wStream* s) { per_write_integer(s, 256); }, "020100"},
        {[](wStream* s) { per_write_integer(s, 65536); }, "0400010000"},
        {[](wStream* s) { per_write_integer16(s, 1003, 1001); }, "0002"},
        {[](wStream* s) { per_write_object_identifier(s, t124Oid); }, "0500147c0001"},
        {[](wStream* s) { per_write_numeric_string(s, reinterpret_cast<const unsigned char*>("1"), 1, 1); },
         "0010"},
        {[](wStream* s) {
             per_write_numeric_string(s, reinterpret_cast<const unsigned char*>("1234567"), 7, 1);
         },
         "0612345670"},
        {[](wStream* s) { per_write_octet_string(s, reinterpret_cast<const unsigned char*>("Duca"), 4, 4); },
         "0044756361"},
        {[](wStream* s) { per_write_padding(s, 3); }, "000000"},
        {[](wStream* s) { per_write_padding(s, -1); }, ""},
        {[](wStream* s) { per_write_choice(s, 0x42); }, "42"},
    };
    for (const auto& [write, expected] : cases)
        EXPECT_EQ(written(write), expected);
}

TEST(Per, ReadersReturnWhatTheWritersWrote)
{
    unsigned short length = 0;
    // Covers both ends of the one-byte form, the first two-byte value and the largest length that
    // 15 bits can hold.
    for (int value : {0, 127, 128, 0x1234, 0x7FFF}) {
        Reading r(written([&](wStream* s) { per_write_length(s, value); }));
        ASSERT_TRUE(per_read_length(&r.stream, &length));
        EXPECT_EQ(length, value);
    }
    unsigned int integer = 0;
    // Stops at 65535, the largest value the writer puts in two bytes; the next one takes four,
    // which the reader refuses, as checked below.
    for (unsigned int value : {0u, 255u, 256u, 65535u}) {
        Reading r(written([&](wStream* s) { per_write_integer(s, value); }));
        ASSERT_TRUE(per_read_integer(&r.stream, &integer));
        EXPECT_EQ(integer, value);
    }
    Reading four("0400010000");
    EXPECT_FALSE(per_read_integer(&four.stream, &integer));
    // The length byte was read before the refusal, so position 0 shows that the reader went back.
    EXPECT_EQ(four.position(), 0u);

    unsigned short value16 = 0;
    Reading r16("0002");
    ASSERT_TRUE(per_read_integer16(&r16.stream, &value16, 1001));
    EXPECT_EQ(value16, 1003);
    // 0xFFFF + 2 = 65537 does not fit in 16 bits, so the reader must refuse it rather than wrap
    // round to 1.
    Reading overflow("ffff");
    EXPECT_FALSE(per_read_integer16(&overflow.stream, &value16, 2));

    Reading oid("0500147c0001");
    EXPECT_TRUE(per_read_object_identifier(&oid.stream, t124Oid));
    EXPECT_EQ(oid.position(), 6u);
    // Differs from the encoded identifier in the last arc only, so a comparison that stopped early
    // would miss it.
    const unsigned char other[6] = {0, 0, 20, 124, 0, 2};
    Reading wrongOid("0500147c0001");
    EXPECT_FALSE(per_read_object_identifier(&wrongOid.stream, other));
    // One length byte and five content bytes: unlike a shortage of data, a mismatch leaves the
    // field consumed.
    EXPECT_EQ(wrongOid.position(), 6u);

    // The leading 00 is the length 4 minus the min of 4; the four characters follow it.
    Reading octets("0044756361");
    EXPECT_TRUE(per_read_octet_string(&octets.stream, reinterpret_cast<const unsigned char*>("Duca"), 4, 4));
    Reading otherOctets("0044756361");
    EXPECT_FALSE(
        per_read_octet_string(&otherOctets.stream, reinterpret_cast<const unsigned char*>("Duce"), 4, 4));
    EXPECT_EQ(otherOctets.position(), 5u);

    Reading digits("0612345670");
    EXPECT_TRUE(per_read_numeric_string(&digits.stream, 1));
    // The encoded 6 plus the min of 1 gives 7 digits in 4 bytes, and the length byte makes 5.
    EXPECT_EQ(digits.position(), 5u);

    unsigned char enumerated = 0;
    // 0x10 is 16, the first value outside a count of 16; 0x0f below is the last one inside. The
    // refused byte is consumed all the same.
    Reading sixteen("10");
    EXPECT_FALSE(per_read_enumerated(&sixteen.stream, &enumerated, 16));
    EXPECT_EQ(sixteen.position(), 1u);
    Reading fifteen("0f");
    EXPECT_TRUE(per_read_enumerated(&fifteen.stream, &enumerated, 16));
    EXPECT_EQ(enumerated, 15);
}

TEST(Per, EveryReaderFailsOnAnEmptyStreamWithoutMoving)
{
    unsigned short u16 = 0;
    unsigned int u32 = 0;
    unsigned char u8 = 0;
    const std::function<BOOL(wStream*)> readers[] = {
        [&](wStream* s) { return per_read_length(s, &u16); },
        [&](wStream* s) { return per_read_choice(s, &u8); },
        [&](wStream* s) { return per_read_selection(s, &u8); },
        [&](wStream* s) { return per_read_number_of_sets(s, &u8); },
        [&](wStream* s) { return per_read_padding(s, 1); },
        [&](wStream* s) { return per_read_integer(s, &u32); },
        [&](wStream* s) { return per_read_integer16(s, &u16, 0); },
        [&](wStream* s) { return per_read_enumerated(s, &u8, 255); },
        [&](wStream* s) { return per_read_object_identifier(s, t124Oid); },
        [&](wStream* s) {
            // Even a string expected to be empty needs its length byte, so an empty stream has to
            // fail here too.
            return per_read_octet_string(s, reinterpret_cast<const unsigned char*>(""), 0, 0);
        },
        [&](wStream* s) { return per_read_numeric_string(s, 0); },
    };
    for (const auto& read : readers) {
        Reading empty("");
        EXPECT_FALSE(read(&empty.stream));
        EXPECT_EQ(empty.position(), 0u);
    }
    // A count of 0 needs no bytes, so the padding reader succeeds where the others fail.
    Reading empty("");
    EXPECT_TRUE(per_read_padding(&empty.stream, 0));
}

TEST(Per, LengthsRunningPastTheDataFailWithoutMoving)
{
    unsigned short u16 = 0;
    unsigned int u32 = 0;
    // Each input stops short of what its first byte or its count asks for. 80 announces a second
    // length byte, 02ff holds one of two value bytes, and 061234 holds two of the four bytes that
    // 7 digits take.
    const std::pair<std::function<BOOL(wStream*)>, std::string> cases[] = {
        {[&](wStream* s) { return per_read_length(s, &u16); }, "80"},
        {[&](wStream* s) { return per_read_integer(s, &u32); }, "02ff"},
        {[&](wStream* s) { return per_read_object_identifier(s, t124Oid); }, "0500147c00"},
        {[&](wStream* s) {
             // The min of 0 makes the encoded 4 equal the expected length, so the failure comes
             // from the missing fourth byte and not from a length mismatch.
             return per_read_octet_string(s, reinterpret_cast<const unsigned char*>("Duca"), 4, 0);
         },
         "04447563"},
        {[&](wStream* s) { return per_read_numeric_string(s, 1); }, "061234"},
        {[&](wStream* s) { return per_read_padding(s, 4); }, "000000"},
    };
    for (const auto& [read, bytes] : cases) {
        Reading r(bytes);
        EXPECT_FALSE(read(&r.stream)) << bytes;
        // Readers that had already taken the length byte must have returned to the start.
        EXPECT_EQ(r.position(), 0u) << bytes;
    }
}
