// The reads a VNC reader's messages are made of, over bytes in memory: big-endian fields, texts
// cut at a cap with the stream kept aligned, and what happens without a transport.

#include "Engine/RFB/Client/RFBClientStreams.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Streams over given bytes with an output in memory. The bytes are declared first and so destroyed
// last, after the input made over them. The address of context serves as the log context, which a
// test compares with the captured records.
struct StreamsFixture {
    explicit StreamsFixture(std::vector<uint8_t> stream) : bytes(std::move(stream)), streams(&context)
    {
        input = YDataInputStream::inputStreamWithBytes(bytes.data(), bytes.size());
        output = YMutableData::data();
        out = YMake<YDataOutputStream>(output.get());
        streams.attach(input.get(), out.get());
    }

    std::vector<uint8_t> bytes;
    int context = 0;
    RFBClientStreams streams;
    YSmartPtr<YDataInputStream> input;
    YSmartPtr<YMutableData> output;
    YSmartPtr<YDataOutputStream> out;
};

TEST(RFBClientStreams, FieldsAreReadBigEndianAndARunOutStreamFailsTheRead)
{
    // One, two and four bytes for the three reads, and one byte over for the read that must fail.
    StreamsFixture f({0x7F, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    ASSERT_EQ(f.streams.readU8(&u8), kYResultOK);
    ASSERT_EQ(f.streams.readU16(&u16), kYResultOK);
    ASSERT_EQ(f.streams.readU32(&u32), kYResultOK);
    EXPECT_EQ(u8, 0x7F);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    // One byte is left: a 16-bit field cannot be had, and the value is not touched.
    u16 = 0xABCD;
    EXPECT_LT(f.streams.readU16(&u16), 0);
    EXPECT_EQ(u16, 0xABCD);
}

TEST(RFBClientStreams, ATextBeyondItsCapIsCutAndTheRestDroppedSoTheNextFieldIsFound)
{
    struct Case {
        uint64_t length;
        uint64_t cap;
        uint64_t kept;
    };
    // Beyond the cap by more than one chunk of the skip, too.
    const Case cases[] = {{0, 16, 0}, {5, 16, 5}, {16, 16, 16}, {17, 16, 16}, {10000, 16, 16}, {9000, 0, 0}};
    // A length of 16 just fits and drops nothing; 17 drops one byte; 10000 drops 9984, which takes
    // three chunks. With a cap of 0 nothing is kept, but the terminator is still written.
    for (const Case& c : cases) {
        std::vector<uint8_t> stream;
        for (uint64_t i = 0; i < c.length; ++i)
            stream.push_back(static_cast<uint8_t>('a' + i % 26));
        // A mark that cannot occur in the text of lowercase letters, so a read that ends a byte
        // early or late shows up.
        stream.push_back(0x5A);
        StreamsFixture f(stream);
        halvane::test::LogCapture log;
        // No case expects 99, so a count that was never stored is noticed.
        uint64_t kept = 99;
        ASSERT_EQ(f.streams.readCapped(c.length, c.cap, &kept), kYResultOK) << c.length;
        EXPECT_EQ(kept, c.kept) << c.length;
        // The string is built up to the first zero byte, so this checks the terminator along with
        // the text.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.streams.buffer())),
                  std::string(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(c.kept)))
            << c.length;
        const std::string cut =
            "text of " + std::to_string(c.length) + " bytes cut to " + std::to_string(c.kept) + ".";
        // The line is logged when something was dropped and only then.
        EXPECT_EQ(log.contains("RFBClient", kYLogLevelInfo, cut), c.length > c.kept) << c.length;
        for (const auto& record : log.records())
            EXPECT_EQ(record.context, &f.context);
        uint8_t next = 0;
        ASSERT_EQ(f.streams.readU8(&next), kYResultOK) << c.length;
        EXPECT_EQ(next, 0x5A) << c.length;
    }
}

TEST(RFBClientStreams, ACutTextWhoseRestIsMissingFails)
{
    StreamsFixture f(std::vector<uint8_t>(20, 'x'));
    uint64_t kept = 0;
    // The 8 kept bytes can be read, but 12 of the 4992 to be dropped are there, so the failure
    // comes from the skip.
    EXPECT_LT(f.streams.readCapped(5000, 8, &kept), 0);
    StreamsFixture shortKept(std::vector<uint8_t>(4, 'x'));
    // Below the cap nothing is skipped: here the read of the text itself runs out, 4 bytes of 6.
    EXPECT_LT(shortKept.streams.readCapped(6, 8, &kept), 0);
}

TEST(RFBClientStreams, WithoutStreamsEveryReadFailsAndCancelIsHarmless)
{
    int context = 0;
    RFBClientStreams streams(&context);
    uint8_t byte = 0;
    uint32_t word = 0;
    uint64_t kept = 0;
    EXPECT_EQ(streams.readU8(&byte), kYResultFail);
    EXPECT_EQ(streams.readU32(&word), kYResultFail);
    // The length must not be 0 here: then the loop would not run and the result would be success
    // even without a source.
    EXPECT_EQ(streams.skipBytes(3), kYResultFail);
    EXPECT_EQ(streams.readCapped(3, 8, &kept), kYResultFail);
    EXPECT_EQ(streams.buffer(), nullptr);
    EXPECT_EQ(streams.source(), nullptr);
    EXPECT_EQ(streams.dest(), nullptr);
    streams.cancel();
}

TEST(RFBClientStreams, AttachingAnInputAloneReplacesTheSourceAndKeepsTheDest)
{
    StreamsFixture f({1, 2});
    RFBNetworkSource* first = f.streams.source();
    RFBNetworkDest* dest = f.streams.dest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(dest, nullptr);
    const uint8_t other[] = {9};
    YSmartPtr<YDataInputStream> input = YDataInputStream::inputStreamWithBytes(other, sizeof other);
    // The null output leaves the dest alone. The unread 1 and 2 belong to the old source, so the
    // next byte read is the new input's 9.
    f.streams.attach(input.get(), nullptr);
    EXPECT_NE(f.streams.source(), first);
    EXPECT_EQ(f.streams.dest(), dest);
    EXPECT_EQ(f.streams.retainedSource().get(), f.streams.source());
    uint8_t byte = 0;
    ASSERT_EQ(f.streams.readU8(&byte), kYResultOK);
    EXPECT_EQ(byte, 9);
}

TEST(RFBClientStreams, ACancelledSourceFailsItsReads)
{
    StreamsFixture f({1, 2, 3});
    f.streams.cancel();
    uint8_t byte = 0;
    // A cancel is remembered: the read fails though it started afterwards and three bytes are
    // waiting.
    EXPECT_EQ(f.streams.readU8(&byte), kYResultCancelled);
}

} // namespace
