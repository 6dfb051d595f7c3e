/*
 * Checks YGZipStream by inflating its output with Python and the gzip tool, so that an error
 * shared by this library's two directions cannot hide. Deflating collects the output in memory,
 * and each test writes, calls finish and then looks at the collected bytes. Only after finish are
 * they complete, since deflate holds data back until it is flushed.
 */
#include "ZoduDideruz/ZLib/YGZipStream.h"

#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/ZLib/ZLibTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zlib_test::bytesOf;
using zlib_test::sampleText;

struct Deflating {
    explicit Deflating(int32_t mode) : stream(YMake<YGZipStream>(mode)) { stream->setTargetStream(target); }
    std::vector<uint8_t> bytes() const
    {
        const uint8_t* b = static_cast<const uint8_t*>(data->bytes());
        return std::vector<uint8_t>(b, b + data->length());
    }
    // The order of these members matters: target is built from data, and both must exist before
    // the constructor's body connects the stream to target.
    YSmartPtr<YMutableData> data = YMutableData::data();
    YSmartPtr<YDataOutputStream> target = YMake<YDataOutputStream>(data.get());
    YSmartPtr<YGZipStream> stream;
};

std::vector<uint8_t> pythonInflate(const std::vector<uint8_t>& compressed, int wbits)
{
    return bytesOf(halvane::test::runPython(
        "import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], "
        "\"rb\").read(), " +
            std::to_string(wbits) + "))",
        compressed));
}

TEST(YGZipStream, EveryModeReadsBackWithOutsideTools)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("gzip");
    const std::vector<uint8_t> plain = sampleText(150000);
    // Mode 5 is neither raw nor gzip and falls to the default window bits, so zlib format is
    // expected of it.
    const struct {
        int32_t mode;
        int wbits;
    } modes[] = {{kYZLibModeRaw, -15}, {kYZLibModeZLib, 15}, {kYZLibModeGZip, 31}, {5, 15}};
    for (const auto& m : modes) {
        Deflating out(m.mode);
        out.stream->setCompressionLevel(6);
        // The text goes in as 21 writes of 7000 bytes and one of 3000, so deflate's state has to
        // carry over from write to write.
        for (size_t offset = 0; offset < plain.size(); offset += 7000)
            ASSERT_EQ(out.stream->write(plain.data() + offset, std::min<size_t>(7000, plain.size() - offset)),
                      0);
        ASSERT_EQ(out.stream->finish(), 0);
        EXPECT_LT(out.data->length(), plain.size() / 2) << m.mode;
        EXPECT_TRUE(pythonInflate(out.bytes(), m.wbits) == plain) << m.mode;
        if (m.mode == kYZLibModeGZip) {
            EXPECT_TRUE(bytesOf(halvane::test::runOnBytes("gzip -dc", out.bytes())) == plain);
        }
        // The finished stream takes no more.
        EXPECT_LT(out.stream->write("x", 1), 0);
    }
}

TEST(YGZipStream, ZeroBytesIsAFailure)
{
    Deflating out(kYZLibModeGZip);
    // The pointer is valid here; the length alone causes the failure.
    EXPECT_EQ(out.stream->write("", 0), -1);
}

TEST(YGZipStream, SyncFlushEndsOnAByteBoundaryAndStaysOpen)
{
    HALVANE_REQUIRE_TOOL("python3");
    Deflating out(kYZLibModeZLib);
    out.stream->setSyncFlush(true);
    const std::vector<uint8_t> first = sampleText(5000), second = sampleText(700);
    ASSERT_EQ(out.stream->write(first.data(), first.size()), 0);
    ASSERT_EQ(out.stream->finish(), 0);
    std::vector<uint8_t> flushed = out.bytes();
    // Guards the iterator arithmetic below, which steps back four bytes from the end.
    ASSERT_GE(flushed.size(), 4u);
    // A sync flush ends with an empty stored block: 00 00 FF FF.
    EXPECT_EQ(std::vector<uint8_t>(flushed.end() - 4, flushed.end()),
              (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
    // A reader gets every byte written so far without the stream's end.
    const std::string partial =
        halvane::test::runPython("import sys, zlib; d = zlib.decompressobj(15); "
                                 "sys.stdout.buffer.write(d.decompress(open(sys.argv[1], "
                                 "\"rb\").read()))",
                                 flushed);
    EXPECT_TRUE(bytesOf(partial) == first);

    ASSERT_EQ(out.stream->write(second.data(), second.size()), 0);
    // With the flag off, the next finish ends the stream instead of flushing it. Both texts then
    // form one zlib stream, which the last check inflates in a single call.
    out.stream->setSyncFlush(false);
    ASSERT_EQ(out.stream->finish(), 0);
    std::vector<uint8_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_TRUE(pythonInflate(out.bytes(), 15) == all);
}

} // namespace
