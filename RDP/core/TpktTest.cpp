// TPKT and X.224 headers and the fast-path header: the vectors of the protocol, short streams and
// wrong codes (with their texts on standard error).

#include "RDP/core/Tpkt.h"
#include "RDP/core/FastPathHeader.h"

#include "RDP/encoding/StreamForTests.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using stream_for_tests::Reading;
using stream_for_tests::written;

// A TPKT header is four bytes: version 3, a reserved byte and a big-endian length. The first
// vector's 01 00 therefore reads as 256.
TEST(Tpkt, HeaderLength)
{
    Reading tpkt("03000100");
    EXPECT_TRUE(tpkt_is_header(&tpkt.stream));
    EXPECT_EQ(tpkt_header_length(&tpkt.stream), 256);
    // Asking whether a header is there consumes nothing; reading its length moves past all four
    // bytes. On a refused header both calls leave the position at 0.
    EXPECT_EQ(tpkt.position(), 4u);
    Reading other("02000100");
    EXPECT_FALSE(tpkt_is_header(&other.stream));
    EXPECT_EQ(tpkt_header_length(&other.stream), 0);
    EXPECT_EQ(other.position(), 0u);
    EXPECT_EQ(written([](wStream* s) { tpkt_put_header(s, 0x1234); }), "03001234");
}

TEST(Tpdu, Writers)
{
    // The argument becomes the length indicator, which does not count itself. 14 stands for 6 more
    // fixed bytes and 8 of negotiation, yet the writer emits just the 7 fixed bytes.
    EXPECT_EQ(written([](wStream* s) { tpdu_put_connection_request(s, 14); }), "0ee00000000000");
    EXPECT_EQ(written([](wStream* s) { tpdu_put_connection_confirm(s, 6); }), "06d00000000000");
    EXPECT_EQ(written([](wStream* s) { tpdu_put_disconnect_request(s, 6); }), "06800000000000");
    EXPECT_EQ(written([](wStream* s) { tpdu_put_data(s); }), "02f080");
}

TEST(Tpdu, ReadersNeedTheirWholeHeader)
{
    uint8_t li = 0;
    Reading data("02f080");
    EXPECT_TRUE(tpdu_get_data(&data.stream, &li));
    EXPECT_EQ(li, 2);
    // The indicator 2 covers f0 and 80, so with its own byte three are consumed.
    EXPECT_EQ(data.position(), 3u);
    Reading shortData("02f0");
    EXPECT_FALSE(tpdu_get_data(&shortData.stream, &li));

    Reading confirm("06d00000123400");
    EXPECT_TRUE(tpdu_get_connection_confirm(&confirm.stream, &li));
    EXPECT_EQ(confirm.position(), 7u);
    Reading shortConfirm("06d000001234");
    EXPECT_FALSE(tpdu_get_connection_confirm(&shortConfirm.stream, &li));
    // LI 14 announces 8 bytes of negotiation behind the fixed part; 7 are there.
    Reading cutVariable("0ed0000012340002000800000000");
    EXPECT_FALSE(tpdu_get_connection_confirm(&cutVariable.stream, &li));
    // One byte longer than the cut vector: 1 + 14 = 15 bytes, exactly what the indicator
    // announces.
    Reading withVariable("0ed000001234000200080000000000");
    EXPECT_TRUE(tpdu_get_connection_confirm(&withVariable.stream, &li));
    EXPECT_EQ(li, 14);
}

TEST(Tpdu, WrongCodePrintsExpectedText)
{
    uint8_t li = 0;
    Reading data("02f080");
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_FALSE(tpdu_get_connection_confirm(&data.stream, &li));
    EXPECT_EQ(diagnostics->messagesOf("hrdp.core"), "Error: expected X224_TPDU_CONNECTION_CONFIRM\n");
    Reading confirm("06d00000000000");
    // Destroying the old capture first keeps two from existing at once; the assignment alone would
    // build the new one before releasing the old.
    diagnostics.reset();
    diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_FALSE(tpdu_get_connection_request(&confirm.stream, &li));
    EXPECT_EQ(diagnostics->messagesOf("hrdp.core"), "Error: expected X224_TPDU_CONNECTION_REQUEST\n");
}

TEST(FastPathHeader, Lengths)
{
    // The high bit of 81 marks a two-byte length: 0x01 in the upper byte and 0x2c in the lower
    // give 256 + 44 = 300.
    Reading two("00812c");
    EXPECT_EQ(fastpath_frame_length(&two.stream), 300);
    // 7f is the largest length that fits the one-byte form.
    Reading one("007f");
    EXPECT_EQ(fastpath_frame_length(&one.stream), 0x7F);
    // Nothing at all, no length byte, and a two-byte length lacking its second byte: 0 means that
    // the length cannot be told yet.
    for (const char* cut : {"", "00", "0081"}) {
        Reading reading(cut);
        EXPECT_EQ(fastpath_frame_length(&reading.stream), 0) << cut;
    }

    // Security flags 2, count 3, action 0; a 300-byte PDU with a 3-byte header.
    Reading header("8c812c");
    rdpFastPath state{};
    uint16_t length = 0;
    EXPECT_TRUE(fastpath_get_header(&state, &header.stream, &length));
    EXPECT_EQ(length, 297);
    // 0x8c is 10 0011 00 in binary: flags 2 on top, count 3 in the middle, action 0 at the bottom.
    EXPECT_EQ(state.securityFlags, 2);
    EXPECT_EQ(state.updateCount, 3);
    Reading cut("8c81");
    // With the second length byte missing the call must fail, and must not write through the null
    // state.
    EXPECT_FALSE(fastpath_get_header(nullptr, &cut.stream, &length));
}

} // namespace
