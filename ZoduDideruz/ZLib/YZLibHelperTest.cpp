/*
 * Checks inflating against bytes compressed elsewhere: gzip, pigz, Python's zlib and zlib's own
 * deflate supply the input, and the plain text they started from is the expected output. The
 * one-shot calls get good, cut, corrupt and oversized input. The other calls work on a stream that
 * keeps its state inside the helper object, so a test that needs a fresh stream makes a second
 * object.
 */
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/ZLib/ZLibTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zlib_test::bytesOf;
using zlib_test::GzipCase;
using zlib_test::pythonGzipCases;
using zlib_test::sampleText;

YSmartPtr<YData> dataOf(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

std::vector<uint8_t> vectorOf(const YData* data)
{
    const uint8_t* b = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(b, b + data->length());
}

// Python's zlib with the window bits of a mode (-15 raw, 15 zlib, 31 gzip).
std::vector<uint8_t> pythonCompress(const std::vector<uint8_t>& plain, int wbits)
{
    // The plain bytes reach the script as a file whose path is its first argument; the result
    // comes back as raw standard output, hence sys.stdout.buffer and not print.
    return bytesOf(halvane::test::runPython(
        "import sys, zlib; c = zlib.compressobj(6, zlib.DEFLATED, " + std::to_string(wbits) +
            "); sys.stdout.buffer.write(c.compress(open(sys.argv[1], \"rb\").read()) + c.flush())",
        plain));
}

TEST(YZLibHelper, WindowBitsByMode)
{
    // zlib reads the wrapper out of this number: negative means no header or trailer, 15 the zlib
    // wrapper, and 31 is 15 + 16, where the added 16 asks for gzip.
    EXPECT_EQ(YZLibHelper::windowBitsForMode(0), -15);
    EXPECT_EQ(YZLibHelper::windowBitsForMode(1), 15);
    EXPECT_EQ(YZLibHelper::windowBitsForMode(2), 31);
    EXPECT_EQ(YZLibHelper::windowBitsForMode(5), 15);
    EXPECT_EQ(YZLibHelper::windowBitsForMode(-3), 15);
}

TEST(YZLibHelper, DecompressDataReadsEveryFormatFromOutsideTools)
{
    HALVANE_REQUIRE_TOOL("gzip");
    HALVANE_REQUIRE_TOOL("pigz");
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> plain = sampleText(200 * 1024);
    struct Case {
        const char* what;
        std::vector<uint8_t> compressed;
        int32_t mode;
    };
    // The Python zlib row passes mode 5, so the fallback to zlib is tried on real data and not
    // just by its window bits.
    const Case cases[] = {
        {"gzip tool", bytesOf(halvane::test::runOnBytes("gzip -c -9", plain)), kYZLibModeGZip},
        {"pigz -z", bytesOf(halvane::test::runOnBytes("pigz -z -c", plain)), kYZLibModeZLib},
        {"python zlib", pythonCompress(plain, 15), 5},
        {"python raw", pythonCompress(plain, -15), kYZLibModeRaw},
        {"python gzip", pythonCompress(plain, 31), kYZLibModeGZip},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.compressed.size(), 10u) << c.what;
        YSmartPtr<YMutableData> out = YZLibHelper::decompressData(dataOf(c.compressed), c.mode);
        ASSERT_TRUE(out) << c.what;
        EXPECT_TRUE(vectorOf(out) == plain) << c.what;
        // Cut off before its end, the stream is refused.
        std::vector<uint8_t> cut(c.compressed.begin(), c.compressed.end() - 9);
        // Nine bytes reach past the trailer in every format (gzip's is 8 bytes, zlib's 4, raw has
        // none), so the deflate data itself loses its end, not just the checksum.
        EXPECT_FALSE(YZLibHelper::decompressData(dataOf(cut), c.mode)) << c.what;
    }
    // gzip bytes in zlib mode are refused.
    EXPECT_FALSE(YZLibHelper::decompressData(dataOf(cases[0].compressed), kYZLibModeZLib));
}

TEST(YZLibHelper, DecompressDataRefusesCorruptInputAndStopsAtTheCap)
{
    std::vector<uint8_t> corrupt = pythonCompress(sampleText(5000), 15);
    ASSERT_GT(corrupt.size(), 40u);
    // Both bytes lie after zlib's 2-byte header and, with more than 40 bytes in all, before its
    // 4-byte Adler-32 trailer. XOR with a non-zero value is certain to change them.
    corrupt[20] ^= 0x55;
    corrupt[21] ^= 0xAA;
    EXPECT_FALSE(YZLibHelper::decompressData(dataOf(corrupt), kYZLibModeZLib));
    EXPECT_FALSE(YZLibHelper::decompressData(dataOf({}), kYZLibModeZLib));
    EXPECT_EQ(kYZLibDefaultMaximumOutput, uint64_t(256) << 20);

    // 1 GiB of zeros deflates to about 1 MiB.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    // next_out and avail_out are set once, so the 2 MiB must hold the whole compressed stream;
    // otherwise the last deflate could not answer Z_STREAM_END.
    std::vector<uint8_t> zeros(1 << 20), bomb(2 << 20);
    stream.next_out = bomb.data();
    stream.avail_out = uInt(bomb.size());
    for (int i = 0; i < 1024; ++i) {
        stream.next_in = zeros.data();
        stream.avail_in = uInt(zeros.size());
        // The same 1 MiB goes in 1024 times, which makes the 1 GiB; only the last pass, i == 1023,
        // finishes the stream and writes its trailer.
        ASSERT_EQ(deflate(&stream, i == 1023 ? Z_FINISH : Z_NO_FLUSH), i == 1023 ? Z_STREAM_END : Z_OK);
    }
    bomb.resize(stream.total_out);
    deflateEnd(&stream);
    // The stream itself is valid, so the refusal comes from the cap: 8 MiB against 1 GiB of
    // output.
    EXPECT_FALSE(YZLibHelper::decompressData(dataOf(bomb), kYZLibModeZLib, 8 << 20));
}

TEST(YZLibHelper, DecompressBufferTakesTheStreamEndAsSuccess)
{
    const std::vector<uint8_t> plain = sampleText(3000);
    const std::vector<uint8_t> compressed = pythonCompress(plain, 15);
    YSmartPtr<YZLibHelper> helper = YMake<YZLibHelper>();
    std::vector<uint8_t> out(plain.size());
    EXPECT_EQ(helper->decompressBuffer(compressed.data(), uint32_t(compressed.size()), out.data(),
                                       uint32_t(out.size())),
              0);
    EXPECT_TRUE(out == plain);

    // The capture has to exist before the failing call to catch its lines. The second helper is
    // needed because the first one's stream has already reached its end.
    halvane::test::LogCapture log;
    YSmartPtr<YZLibHelper> other = YMake<YZLibHelper>();
    const uint8_t garbage[] = {0x78, 0x9c, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(other->decompressBuffer(garbage, sizeof garbage, out.data(), uint32_t(out.size())),
              kYResultZLibError);
    EXPECT_TRUE(log.contains("YZLibHelper", kYLogLevelInfo, "decompressBuffer(): inflate error"));
    EXPECT_TRUE(log.contains("YZLibHelper", kYLogLevelInfo, "decompressBuffer(): initial src:"));
    EXPECT_TRUE(log.contains("YZLibHelper", kYLogLevelInfo, "decompressBuffer(): now in:"));
}

TEST(YZLibHelper, PartWiseInflateKeepsItsStreamAcrossCalls)
{
    HALVANE_REQUIRE_TOOL("gzip");
    const std::vector<uint8_t> plain = sampleText(100000);
    const std::vector<uint8_t> gz = bytesOf(halvane::test::runOnBytes("gzip -c", plain));
    YSmartPtr<YZLibHelper> helper = YMake<YZLibHelper>();
    std::vector<uint8_t> out(plain.size() + 16);
    uint8_t* dst = out.data();
    uint32_t room = uint32_t(out.size());
    YResult result = 0;
    for (size_t offset = 0; offset < gz.size(); offset += 1000) {
        // The source pair starts anew for each piece, while dst and room carry on from where the
        // last call left them, so the output grows without gaps.
        const uint8_t* src = gz.data() + offset;
        uint32_t srcLength = uint32_t(std::min<size_t>(1000, gz.size() - offset));
        result = helper->decompressBufferPart(&src, &srcLength, &dst, &room, false, kYZLibModeGZip);
        ASSERT_TRUE(result == 0 || result == kYResultEOF) << result;
        // Each piece must be used up: the next one is taken at a fixed offset in gz, so bytes left
        // over here would be skipped.
        EXPECT_EQ(srcLength, 0u);
    }
    EXPECT_EQ(result, kYResultEOF);
    EXPECT_EQ(size_t(dst - out.data()), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));

    // The same gzip bytes on a zlib-mode stream are refused.
    YSmartPtr<YZLibHelper> zlibMode = YMake<YZLibHelper>();
    const uint8_t* src = gz.data();
    uint32_t srcLength = uint32_t(gz.size());
    dst = out.data();
    room = uint32_t(out.size());
    EXPECT_EQ(zlibMode->decompressBufferPart(&src, &srcLength, &dst, &room, true, kYZLibModeZLib),
              kYResultZLibError);
}

TEST(YZLibHelper, UncompressBufferReportsASmallDestination)
{
    const std::vector<uint8_t> plain = sampleText(4000);
    const std::vector<uint8_t> compressed = pythonCompress(plain, 15);
    std::vector<uint8_t> out(plain.size());
    uint64_t length = 100;
    EXPECT_EQ(YZLibHelper::uncompressBuffer(compressed.data(), compressed.size(), out.data(), &length),
              kYResultZLibBufError);
    // The length is in-out and the failed call may have changed it, so it is set again before the
    // retry.
    length = out.size();
    EXPECT_EQ(YZLibHelper::uncompressBuffer(compressed.data(), compressed.size(), out.data(), &length), 0);
    EXPECT_EQ(length, plain.size());
    EXPECT_TRUE(out == plain);
}

TEST(YZLibHelper, DecompressDataGivesEveryGzipMemberAsPythonDoes)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<GzipCase> cases = pythonGzipCases();
    // Guards the loop below: with no output from Python it would run over nothing and the test
    // would pass. The script defines 11 cases.
    ASSERT_GE(cases.size(), 11u);
    for (const GzipCase& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YMutableData> out = YZLibHelper::decompressData(dataOf(c.file), kYZLibModeGZip);
        ASSERT_EQ(bool(out), c.ok);
        if (out) {
            EXPECT_TRUE(vectorOf(out) == c.plain);
        }
    }
}

} // namespace
