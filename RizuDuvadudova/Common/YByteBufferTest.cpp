// The variable-length integer (bytes fixed exactly: they are on the wire and in stored records),
// the readers' range checks and the write buffer's inline storage and forwarding.

#include "RizuDuvadudova/Common/YByteBuffer.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, because the buffer that holds them ends with this function.
Bytes encode(int64_t value)
{
    YWriteByteBuffer buffer;
    EXPECT_EQ(buffer.writeVarInt(value), 0);
    return Bytes(buffer.bytes(), buffer.bytes() + buffer.length());
}

std::string hex(const Bytes& bytes)
{
    std::string text;
    // Room for exactly a space, two hex digits and the terminator.
    char piece[4];
    for (uint8_t byte : bytes) {
        std::snprintf(piece, sizeof piece, "%s%02X", text.empty() ? "" : " ", byte);
        text += piece;
    }
    return text;
}

struct Example {
    int64_t value;
    const char* bytes;
};

// The pairs sit on both sides of a length change: 63 maps to 126 and fits in one byte, while 64
// maps to 128 and needs two. 300 maps to 600, whose low 7 bits are 0x58, sent as D8, with 4 left
// over. INT64_MIN maps to 64 one bits: nine groups hold 63 of them, and the tenth byte holds the
// last.
const Example kExamples[] = {
    {0, "00"},
    {-1, "01"},
    {1, "02"},
    {-2, "03"},
    {63, "7E"},
    {-64, "7F"},
    {64, "80 01"},
    {-65, "81 01"},
    {300, "D8 04"},
    {-300, "D7 04"},
    {2147483647, "FE FF FF FF 0F"},
    {4294967295, "FE FF FF FF 1F"},
    {INT64_MAX, "FE FF FF FF FF FF FF FF FF 01"},
    {INT64_MIN, "FF FF FF FF FF FF FF FF FF 01"},
};

TEST(YByteBufferTest, VarIntExamplesEncodeAndDecodeExactly)
{
    for (const Example& example : kExamples) {
        const Bytes bytes = encode(example.value);
        EXPECT_EQ(hex(bytes), example.bytes) << example.value;
        YReadByteBuffer reader(bytes.data(), bytes.size());
        int64_t decoded = 0;
        EXPECT_EQ(reader.readVarInt(&decoded), 0);
        EXPECT_EQ(decoded, example.value);
        // The reader must stop right after the integer, at the length that YVarIntLength finds on
        // its own.
        EXPECT_EQ(reader.position, bytes.size());
        EXPECT_EQ(YVarIntLength(bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
    }
}

// Random values and the boundaries of every group width round-trip, and Python's own zigzag
// varint gives the same bytes.
TEST(YByteBufferTest, SignedValuesRoundTripAndMatchAnIndependentEncoder)
{
    std::vector<int64_t> values = {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1, 0, -1, 1};
    // Stops at 1 << 62, the highest power of two that an int64_t can hold; the list above already
    // has the extremes beyond it.
    for (int bits = 1; bits < 63; ++bits) {
        const int64_t edge = int64_t{1} << bits;
        values.insert(values.end(), {edge, edge - 1, -edge, -edge + 1});
    }
    std::mt19937_64 random(12345);
    // The fixed seed gives the same values on each run. The random shift spreads them over all
    // magnitudes; unshifted, nearly all would need 9 or 10 bytes.
    for (int i = 0; i < 2000; ++i)
        values.push_back(static_cast<int64_t>(random()) >> (random() % 64));

    YWriteByteBuffer all;
    for (int64_t value : values)
        ASSERT_EQ(all.writeVarInt(value), 0);
    // The integers lie back to back with no separators, so one wrong length would upset those that
    // follow.
    YReadByteBuffer reader(all.bytes(), all.length());
    for (int64_t value : values) {
        int64_t decoded = 0;
        ASSERT_EQ(reader.readVarInt(&decoded), 0);
        ASSERT_EQ(decoded, value);
    }
    EXPECT_EQ(reader.remaining(), 0u);

    HALVANE_REQUIRE_TOOL("python3");
    // Python's integers have no fixed width, so the script masks z to 64 bits.
    std::string script =
        "import sys\nout=[]\nfor a in sys.argv[1:]:\n v=int(a)\n z=(v<<1)^(v>>63)\n z&=(1<<64)-1\n"
        " b=bytearray()\n while z>=128:\n  b.append((z&127)|128); z>>=7\n b.append(z)\n"
        " out.append(b.hex())\nprint(''.join(out))\n";
    // The script stands between double quotes in a shell command, so it must not contain a double
    // quote, a dollar sign or a backtick.
    std::string command = "python3 -c \"" + script + "\"";
    // The first 200 values are the 7 fixed ones and 193 of the edges; the random values are
    // checked by the round trip alone.
    for (size_t i = 0; i < 200; ++i)
        command += " " + std::to_string(values[i]);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char chunk[4096];
    // The output is read to its end before pclose, so the script can finish writing.
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe))
        expected.append(chunk, n);
    ASSERT_EQ(pclose(pipe), 0);
    // print ends its output with a newline, which is not part of the hex text.
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    YWriteByteBuffer first;
    for (size_t i = 0; i < 200; ++i)
        first.writeVarInt(values[i]);
    std::string ours;
    for (uint64_t i = 0; i < first.length(); ++i) {
        // Reuses the read buffer; 3 is two hex digits and the terminator, in lower case like
        // Python's hex().
        std::snprintf(chunk, 3, "%02x", first.bytes()[i]);
        ours += chunk;
    }
    EXPECT_EQ(ours, expected);
}

TEST(YByteBufferTest, ShortAndOverlongIntegersFailWithThePositionKept)
{
    struct Case {
        Bytes bytes;
        YResult result;
    };
    const Case cases[] = {
        {{}, kYResultInsufficientData},
        {{0x80}, kYResultInsufficientData},
        {{0xFF, 0xFF, 0xFF}, kYResultInsufficientData},
        // Ten bytes whose last still says "more", and a tenth byte above 1: past 64 bits.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00}, kYResultOverflow},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, kYResultOverflow},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, kYResultOverflow},
    };
    for (const Case& c : cases) {
        // A valid integer, 1, comes first. The failing read thus starts at position 1 and with
        // value at 1, and both must stay so; a reader that reset either to 0 would be noticed.
        Bytes bytes = {0x02};
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        YReadByteBuffer reader(bytes.data(), bytes.size());
        int64_t value = 77;
        ASSERT_EQ(reader.readVarInt(&value), 0);
        EXPECT_EQ(reader.readVarInt(&value), c.result) << hex(c.bytes);
        EXPECT_EQ(reader.position, 1u);
        EXPECT_EQ(value, 1);
    }

    // A reader that ran short reads the integer once more bytes have come.
    Bytes growing = {0x80};
    YReadByteBuffer reader(growing.data(), growing.size());
    // The output pointer may be null here.
    EXPECT_EQ(reader.readVarInt(nullptr), kYResultInsufficientData);
    growing.push_back(0x01);
    // push_back may have moved the vector's storage, so the pointer must be renewed together with
    // the length.
    reader.bytes = growing.data();
    reader.length = growing.size();
    int64_t value = 0;
    EXPECT_EQ(reader.readVarInt(&value), 0);
    EXPECT_EQ(value, 64);

    const uint8_t partial[] = {0x80, 0x80};
    EXPECT_EQ(YVarIntLength(partial, sizeof partial), -1);
}

TEST(YByteBufferTest, RangedReadersRefuseValuesOutOfRange)
{
    // 4294967295 is the largest value that fits in 32 bits; the next one fails there but passes as
    // 64 bits. -1 is refused by both readers.
    const struct {
        int64_t value;
        YResult result32;
        uint32_t value32;
        YResult result64;
    } cases[] = {
        {4294967295, 0, 4294967295u, 0},
        {4294967296, kYResultOverflow, 0, 0},
        {-1, kYResultOverflow, 0, kYResultOverflow},
        {300, 0, 300, 0},
    };
    for (const auto& c : cases) {
        const Bytes bytes = encode(c.value);
        YReadByteBuffer reader32(bytes.data(), bytes.size());
        // 9 is a marker: a refused value must leave the output alone.
        uint32_t out32 = 9;
        EXPECT_EQ(reader32.readVarUInt32(&out32), c.result32) << c.value;
        EXPECT_EQ(out32, c.result32 == 0 ? c.value32 : 9u);
        // A value out of range is still consumed, unlike a cut or overlong integer, which leaves
        // the position where it was.
        EXPECT_EQ(reader32.position, bytes.size());
        YReadByteBuffer reader64(bytes.data(), bytes.size());
        uint64_t out64 = 9;
        EXPECT_EQ(reader64.readVarUInt64(&out64), c.result64) << c.value;
        if (c.result64 == 0) {
            EXPECT_EQ(out64, static_cast<uint64_t>(c.value));
        }
    }
}

TEST(YByteBufferTest, MemoryBufferIsInlineUpTo2048BytesThenKeepsEverything)
{
    YWriteByteBuffer buffer;
    Bytes first(2048);
    // 13 is odd, so the pattern repeats only after 256 bytes, and bytes moved by less than that
    // would show.
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i * 13);
    EXPECT_EQ(buffer.writeBytes(first.data(), first.size()), 0);
    EXPECT_TRUE(buffer.isInline());
    EXPECT_EQ(buffer.length(), 2048u);
    const uint8_t one = 0xAB;
    // The 2049th byte makes the buffer leave its inline storage; the checks below make sure that
    // the first 2048 came along.
    EXPECT_EQ(buffer.write(&one, 1), 0);
    EXPECT_FALSE(buffer.isInline());
    ASSERT_EQ(buffer.length(), 2049u);
    EXPECT_EQ(Bytes(buffer.bytes(), buffer.bytes() + 2048), first);
    EXPECT_EQ(buffer.bytes()[2048], 0xAB);

    // Zeros for a null pointer, inline and after the switch.
    YWriteByteBuffer zeros;
    zeros.writeBytes("x", 1);
    EXPECT_EQ(zeros.writeBytes(nullptr, 3), 0);
    EXPECT_EQ(Bytes(zeros.bytes(), zeros.bytes() + zeros.length()), (Bytes{'x', 0, 0, 0}));
    EXPECT_EQ(buffer.writeBytes(nullptr, 3), 0);
    // 2049 + 3 zeros = 2052, so the last zero is at index 2051.
    EXPECT_EQ(buffer.length(), 2052u);
    EXPECT_EQ(buffer.bytes()[2051], 0);

    EXPECT_NE(buffer.cast(YOutputStream::kClassName), nullptr);
    EXPECT_NE(buffer.cast(YStream::kClassName), nullptr);
}

// A target that fails after a number of accepted bytes.
class FailingStream : public YOutputStream {
public:
    explicit FailingStream(uint64_t accept) : accept_(accept) {}
    YResult write(const void* bytes, uint64_t length) override
    {
        // A write is taken whole or refused whole; a refused one leaves the remaining allowance
        // unchanged.
        if (length > accept_) return kYResultBrokenPipe;
        accept_ -= length;
        received.insert(received.end(), static_cast<const uint8_t*>(bytes),
                        static_cast<const uint8_t*>(bytes) + length);
        return 0;
    }
    Bytes received;

private:
    uint64_t accept_;
};

TEST(YByteBufferTest, ForwardingBufferPassesBytesOnAndReportsTheTargetsFailure)
{
    // The allowance of 4 is used up exactly by the two bytes of 300 and the two letters, so the
    // next byte is the first to fail.
    YSmartPtr<FailingStream> target = YMake<FailingStream>(4);
    YWriteByteBuffer buffer(target);
    EXPECT_EQ(buffer.writeVarInt(300), 0);
    EXPECT_EQ(buffer.write("ab", 2), 0);
    EXPECT_EQ(target->received, (Bytes{0xD8, 0x04, 'a', 'b'}));
    // A forwarding buffer keeps nothing itself: it has no bytes to show and its length stays 0.
    EXPECT_EQ(buffer.bytes(), nullptr);
    EXPECT_EQ(buffer.length(), 0u);
    // A failing target is a failure, not a success.
    EXPECT_EQ(buffer.write("c", 1), kYResultBrokenPipe);
    // The zeros for a null pointer go to the target too, so its failure comes back here as well.
    EXPECT_EQ(buffer.writeBytes(nullptr, 2), kYResultBrokenPipe);

    YSetLibraryVerbosityForTesting(3);
    halvane::test::ConsoleCapture console;
    // 300 takes two bytes and 1 takes one; between them, the two failed writes must log both of
    // the places expected below.
    EXPECT_EQ(buffer.writeVarInt(300), kYResultBrokenPipe);
    EXPECT_EQ(buffer.writeVarInt(1), kYResultBrokenPipe);
    // Flushed before the captured text is read, so that the lines are in it.
    YConsoleFlush();
    const std::string text = console.text();
    YSetLibraryVerbosityForTesting(2);
    EXPECT_NE(text.find("Fail RizuDuvadudova/Common/YByteBuffer:139 with -109 (Unknown)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Fail RizuDuvadudova/Common/YByteBuffer:134 with -109 (Unknown)"), std::string::npos)
        << text;
}

TEST(YByteBufferTest, DataBlocksCarryTheirLengthFirst)
{
    YWriteByteBuffer buffer;
    EXPECT_EQ(buffer.writeDataBlock("hello", 5), 0);
    EXPECT_EQ(buffer.writeDataBlock(nullptr), 0);
    EXPECT_EQ(buffer.writeVarInt(-3), 0); // a negative length: no block either
    // Length 5 maps to 0A and is followed by the letters, the null block is a single 00, and -3
    // maps to 05.
    EXPECT_EQ(hex(Bytes(buffer.bytes(), buffer.bytes() + buffer.length())), "0A 68 65 6C 6C 6F 00 05");

    YReadByteBuffer reader(buffer.bytes(), buffer.length());
    const uint8_t* block = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(reader.readDataBlock(&block, &length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), length), "hello");
    // The first round reads the zero length and the second the negative one; both succeed with a
    // null block. Setting block to "x" beforehand proves that the reader itself clears it.
    for (int i = 0; i < 2; ++i) {
        block = reinterpret_cast<const uint8_t*>("x");
        EXPECT_EQ(reader.readDataBlock(&block, &length), 0);
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(length, 0u);
    }
    // All bytes are used up by now, so not even a length can be read.
    EXPECT_EQ(reader.readDataBlock(&block, &length), kYResultInsufficientData);

    // A length one past the end fails and leaves the reader where it was.
    const uint8_t cut[] = {0x0A, 'h', 'e', 'l', 'l'};
    YReadByteBuffer short_(cut, sizeof cut);
    EXPECT_EQ(short_.readDataBlock(&block, &length), kYResultInsufficientData);
    // The length 5 was readable but only 4 bytes follow, so the reader goes back to before the
    // length.
    EXPECT_EQ(short_.position, 0u);
}

} // namespace
