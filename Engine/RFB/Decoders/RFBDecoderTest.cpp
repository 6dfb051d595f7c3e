/*
 * Checks what the decoders have in common: creation by encoding number, set-up, refusal of pixel
 * sizes, and failure logging. The last test runs an external script that writes encoded streams
 * with their expected pictures, decodes each stream through a fixture and compares the bitmaps row
 * by row. It needs python3 and a writable temporary folder.
 */
#include "Tests/Support/SourcePath.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"

#include "Engine/RFB/Decoders/DecoderTestSupport.h"
#include "Engine/RFB/Decoders/RFBDecoderCoRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderHextile.h"
#include "Engine/RFB/Decoders/RFBDecoderRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"
#include "RizuDuvadudova/YConsole.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using halvane::test::DecoderFixture;

TEST(RFBDecoder, EachEncodingGetsItsOwnObject)
{
    struct Row {
        int32_t encoding;
        YClassName name;
    };
    const Row rows[] = {{0, RFBDecoderRaw::kClassName},
                        {2, RFBDecoderRRE::kClassName},
                        {4, RFBDecoderCoRRE::kClassName},
                        {5, RFBDecoderHextile::kClassName}};
    for (const Row& row : rows) {
        // Both objects are alive at the same time, so different addresses prove that no instance
        // is shared between callers.
        YSmartPtr<RFBDecoder> first = RFBDecoder::decoderForEncoding(row.encoding);
        YSmartPtr<RFBDecoder> second = RFBDecoder::decoderForEncoding(row.encoding);
        ASSERT_TRUE(first && second) << row.encoding;
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(first->className(), row.name);
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_NE(first->cast(RFBDecoder::kClassName), nullptr);
    }
    // A number without a decoder gives an empty pointer, which the caller has to test for.
    for (int32_t encoding : {1, 3, 9, -239, 0x7FFFFFFF})
        EXPECT_FALSE(RFBDecoder::decoderForEncoding(encoding)) << encoding;
}

TEST(RFBDecoder, SetupNeedsAFramebufferLayer)
{
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(0);
    auto source = YMake<RFBNetworkSource>(nullptr);
    auto notALayer = YMake<RFBFramebuffer>(0);
    // A framebuffer object is not a framebuffer layer. The refused set-up must leave nothing
    // behind, so framebuffer() stays null and a later decode() fails.
    EXPECT_EQ(decoder->setup(source.get(), notALayer.get()), kYResultInvalidArguments);
    EXPECT_EQ(decoder->framebuffer(), nullptr);
    RFBPixelFormat format;
    EXPECT_EQ(decoder->decode(format, YIntRect{0, 0, 1, 1}), kYResultFail); // no set-up yet
}

TEST(RFBDecoder, UnsupportedDepthsReadNothing)
{
    for (int32_t encoding : {0, 2, 4})
        for (uint8_t bits : {24, 0, 15, 64}) {
            DecoderFixture f(encoding, kYBitmapFormatRGBA32, 8, 8, std::vector<uint8_t>(64, 1));
            EXPECT_EQ(f.decode(bits, YIntRect{0, 0, 2, 2}), kYResultFBUnsupportedColorDepth);
            // The refusal comes before the first read: the inner stream still stands at 0 although
            // 64 bytes were on offer.
            EXPECT_EQ(f.inner->position(), 0);
            EXPECT_EQ(f.pixel(0, 0), 0xEEEEEEEEu);
        }
    // Hextile takes one byte a pixel for them instead: one solid tile of background 0x07.
    DecoderFixture f(5, kYBitmapFormatRGBA32, 8, 8, {2, 0x07});
    EXPECT_EQ(f.decode(24, YIntRect{0, 0, 2, 2}), kYResultOK);
    EXPECT_EQ(f.pixel(1, 1), 0xFF0000E0u);
}

TEST(RFBDecoder, FailureLinesOnlyAboveVerbosityTwo)
{
    for (int32_t verbosity : {2, 3}) {
        // The verbosity outlives this fixture, so it is put back to 2 before the expectation below
        // and later tests run with that level.
        YSetLibraryVerbosityForTesting(verbosity);
        std::string text;
        {
            halvane::test::ConsoleCapture console;
            DecoderFixture f(2, kYBitmapFormatRGBA32, 8, 8, {0, 0}); // ends inside the count
            EXPECT_EQ(f.decode(32, YIntRect{0, 0, 2, 2}), kYResultEOF);
            // Flushed while the capture still exists, so that pending lines are in the text when
            // it is read.
            YConsoleFlush();
            text = console.text();
        }
        YSetLibraryVerbosityForTesting(2);
        bool shown = text.find("Fail Engine/RFB/Decoders/RFBDecoderRRE:") != std::string::npos &&
                     text.find(" with -103 (EOF)") != std::string::npos;
        EXPECT_EQ(shown, verbosity > 2) << text;
    }
}

// A file that cannot be opened gives an empty vector; the size check on the expected picture then
// catches it.
std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Streams and pictures from an independent encoder written from the protocol's wire layouts.
TEST(RFBDecoder, StreamsOfTheReferenceEncoderDecodeByteExactly)
{
    // Everything below depends on the interpreter that runs the script.
    HALVANE_REQUIRE_TOOL("python3");
    // The process id keeps test runs going on at the same time out of each other's folders.
    std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("rfb-cases-" + std::to_string(getpid()));
    std::filesystem::create_directories(out);
    std::filesystem::path script =
        halvane::test::sourceFolder(__FILE__) / "TestData" / "rfb_encode.py";
    // The quotes keep paths with spaces in one piece. A script that exits with an error ends the
    // test here.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "' '" + out.string() + "'").c_str()), 0);
    std::ifstream manifest(out / "cases.txt");
    std::string line;
    int cases = 0;
    // A manifest line holds the seven fields read below, then four numbers for each of its
    // rectCount rectangles.
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string name;
        int32_t encoding, bpp, format, rectCount;
        int64_t width, height;
        fields >> name >> encoding >> bpp >> format >> width >> height >> rectCount;
        SCOPED_TRACE(name);
        std::vector<uint8_t> stream = readFile(out / (name + ".stream"));
        stream.push_back(0xA5); // the next message's first byte
        // One fixture serves all rectangles of a case, so state that a decoder carries from one
        // rectangle to the next is tested too.
        DecoderFixture f(encoding, format, width, height, stream);
        for (int32_t i = 0; i < rectCount; ++i) {
            YIntRect rect;
            fields >> rect.x >> rect.y >> rect.width >> rect.height;
            ASSERT_EQ(f.decode(static_cast<uint8_t>(bpp), rect), kYResultOK) << "rectangle " << i;
        }
        // Reading the marker back shows that the decoder took neither too few bytes nor too many.
        uint8_t next = 0;
        EXPECT_EQ(f.source->readExactly(&next, 1), kYResultOK);
        EXPECT_EQ(next, 0xA5);
        std::vector<uint8_t> expected = readFile(out / (name + ".expected"));
        int64_t rowLength = width * YBitmapBytesPerPixel(format);
        ASSERT_EQ(static_cast<int64_t>(expected.size()), rowLength * height);
        // Rows are compared one at a time because the bitmap's rowBytes() may differ from the
        // tightly packed rows of the expected file.
        for (int64_t y = 0; y < height; ++y)
            ASSERT_EQ(std::memcmp(f.framebuffer->pixelData() + y * f.framebuffer->rowBytes(),
                                  expected.data() + y * rowLength, static_cast<size_t>(rowLength)),
                      0)
                << "row " << y;
        ++cases;
    }
    // Without a fixed count, an empty or shortened manifest would pass with little or nothing
    // compared.
    EXPECT_EQ(cases, 24);
    std::filesystem::remove_all(out);
}

} // namespace
