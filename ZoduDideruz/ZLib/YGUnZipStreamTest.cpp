/*
 * Runs compressed bytes through YGUnZipStream and compares both the inflated bytes and the last
 * result with what went in. The input is made by the gzip tool, Python or zlib itself, so the
 * stream is not checked against this library's own compressor. PieceSource mostly stands as the
 * source: it hands the bytes out in pieces of a chosen size and records how much was asked for and
 * delivered. The tests vary mode, piece size, read size, announced length and the way the source
 * ends, since these decide when read fetches, inflates or stops.
 */
#include "ZoduDideruz/ZLib/YGUnZipStream.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/ZLib/ZLibTestTools.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zlib_test::bytesOf;
using zlib_test::GzipCase;
using zlib_test::PieceSource;
using zlib_test::pythonGzipCases;
using zlib_test::sampleText;

// Reads the stream to its end in reads of `chunk` bytes; the last result in *last.
std::vector<uint8_t> readAll(YGUnZipStream* stream, size_t chunk, YResult* last)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    // The bound keeps a stream that goes on answering success without bytes from hanging the test.
    // It leaves ample room: one-byte reads of the longest text here take about 120000 rounds.
    for (int guard = 0; guard < 1000000; ++guard) {
        uint64_t count = 0;
        *last = stream->read(buffer.data(), buffer.size(), &count);
        // A failing read adds nothing to out, even if it counted bytes: read can report corrupt
        // data together with what it inflated earlier in the same call.
        if (*last < 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(count));
    }
    return out;
}

TEST(YGUnZipStream, InflatesAGzipToolBodyWhateverTheReadSizes)
{
    HALVANE_REQUIRE_TOOL("gzip");
    const std::vector<uint8_t> plain = sampleText(120000);
    const std::vector<uint8_t> gz = bytesOf(halvane::test::runOnBytes("gzip -c", plain));
    // Reads of 1 byte fill the room each time, so the stream must keep its pending state between
    // calls. The 1 MiB read is larger than the whole text, so a single call has to fetch piece
    // after piece up to the end.
    for (size_t chunk : {size_t(1), size_t(777), size_t(1 << 20)}) {
        YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeGZip);
        YSmartPtr<PieceSource> source = YMake<PieceSource>(gz, 333);
        stream->setSourceStream(source);
        stream->setCompressedLength(int32_t(gz.size()));
        YResult last = 0;
        EXPECT_TRUE(readAll(stream, chunk, &last) == plain) << chunk;
        EXPECT_EQ(last, kYResultEOF);
        // The whole file was needed to reach the end, and with the total announced the stream
        // stops by its own count once the last byte is used.
        EXPECT_EQ(source->delivered, gz.size()) << chunk;
        // After the end the wait answers at once without turning to the source.
        EXPECT_EQ(stream->waitForBytes(0), 0);
    }
    // In zlib mode the gzip body is refused.
    YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeZLib);
    stream->setSourceStream(YDataInputStream::inputStreamWithBytes(gz.data(), gz.size()));
    uint8_t buffer[100];
    uint64_t count = 0;
    // A zlib header must be a multiple of 31 when read as a big-endian 16-bit number. Gzip starts
    // with 1F 8B, which is 8075 and leaves 15, so inflate refuses it at the first two bytes.
    EXPECT_EQ(stream->read(buffer, sizeof buffer, &count), kYResultZLibError);
}

TEST(YGUnZipStream, KnownTotalBoundsTheSourceAndEndsACutStream)
{
    // zlib data far longer than the 10 bytes announced.
    const std::vector<uint8_t> plain = sampleText(50000);
    // compress needs room for the worst case and then stores the real size in length, to which the
    // vector is cut below.
    uLongf length = compressBound(uLong(plain.size()));
    std::vector<uint8_t> compressed(length);
    ASSERT_EQ(compress(compressed.data(), &length, plain.data(), uLong(plain.size())), Z_OK);
    compressed.resize(length);

    // With 10 bytes nothing can be inflated yet; with 3000 a first part comes out. Either way
    // the read ends once the announced bytes are used up.
    for (int32_t announced : {10, 3000}) {
        YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeZLib);
        // With 10 bytes announced and pieces of 4, the stream asks for 10, then 6, then 2 bytes,
        // so the largest request equals the announced total.
        YSmartPtr<PieceSource> source = YMake<PieceSource>(compressed, 4);
        stream->setSourceStream(source);
        stream->setCompressedLength(announced);
        std::vector<uint8_t> out, buffer(4096);
        YResult result = 0;
        // The cut shows in two steps: a read that still inflated something succeeds with a short
        // count, and only a read that got nothing fails. Appending after the failing read is
        // therefore harmless, as its count is 0.
        for (int i = 0; i < 100000 && result >= 0; ++i) {
            uint64_t count = 0;
            result = stream->read(buffer.data(), buffer.size(), &count);
            out.insert(out.end(), buffer.begin(), buffer.begin() + long(count));
        }
        EXPECT_EQ(result, kYResultFail) << announced;
        EXPECT_LE(source->largestRequest, uint64_t(announced)); // never past the announced total
        EXPECT_EQ(source->delivered, uint64_t(announced));
        EXPECT_EQ(out.empty(), announced == 10);
        EXPECT_LT(out.size(), plain.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
    }
}

TEST(YGUnZipStream, SourceWithoutDataNowGivesWhatWasInflated)
{
    const std::vector<uint8_t> plain = sampleText(20000);
    uLongf length = compressBound(uLong(plain.size()));
    std::vector<uint8_t> compressed(length);
    ASSERT_EQ(compress2(compressed.data(), &length, plain.data(), uLong(plain.size()), 1), Z_OK);
    compressed.resize(length);
    YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeZLib);
    YSmartPtr<PieceSource> source = YMake<PieceSource>(compressed, 500, true);
    stream->setSourceStream(source);
    // The buffer holds the whole text, so a read that comes back short did so because the source
    // had nothing more at that moment.
    std::vector<uint8_t> out, buffer(plain.size());
    // The count starts at 9 to show that a read of length 0 still writes it. Such a read skips the
    // loop and so touches neither source nor inflater.
    uint64_t count = 9;
    EXPECT_EQ(stream->read(buffer.data(), 0, &count), 0);
    EXPECT_EQ(count, 0u);
    YResult result = 0;
    int shortReads = 0;
    for (int i = 0; i < 10000 && result == 0; ++i) {
        uint64_t count = 0;
        result = stream->read(buffer.data(), buffer.size(), &count);
        shortReads += result == 0 && count < buffer.size();
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(count));
        // Leaves as soon as the text is complete, before a further read could report the end; the
        // result is thus still 0 below.
        if (out.size() == plain.size()) break;
    }
    EXPECT_EQ(result, 0);
    // More than one short read shows that the text came out over several calls, with the
    // inflater's state carried across the gaps.
    EXPECT_GT(shortReads, 1);
    EXPECT_TRUE(out == plain);
}

// Every member of a gzip file comes out, whatever the pieces the source hands out and whether
// the length is known; what Python's gzip refuses ends in an error, never a clean end.
TEST(YGUnZipStream, MembersAndDamageAsPythonsGzipSeesThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<GzipCase> cases = pythonGzipCases();
    ASSERT_GE(cases.size(), 11u);
    // How the source hands out a file: the bytes per read, and whether its end is reported
    // together with the last bytes or by a read of its own.
    struct Delivery {
        size_t piece;
        bool endWithLast;
    };
    // One-byte pieces put every header, trailer and member boundary between two fetches, so the
    // stream has to ask for more before it knows whether another member follows. The other sizes
    // let one fetch hold the end of a member and the start of the next.
    const Delivery deliveries[] = {{1, false}, {333, false}, {333, true}, {size_t(1) << 20, true}};
    for (const GzipCase& c : cases) {
        for (const Delivery& d : deliveries) {
            for (bool known : {false, true}) {
                SCOPED_TRACE(c.name + " piece " + std::to_string(d.piece) + (d.endWithLast ? " ending" : "") +
                             (known ? " known" : " unknown"));
                YSmartPtr<YGUnZipStream> stream = YMake<YGUnZipStream>(kYZLibModeGZip);
                stream->setSourceStream(YMake<PieceSource>(c.file, d.piece, false, d.endWithLast));
                // Without this call the total stays -1 and only the source's own end tells the
                // stream that no more input comes.
                if (known) stream->setCompressedLength(int32_t(c.file.size()));
                YResult last = 0;
                const std::vector<uint8_t> out = readAll(stream, 4096, &last);
                if (c.ok) {
                    EXPECT_TRUE(out == c.plain);
                    EXPECT_EQ(last, kYResultEOF);
                } else {
                    // Damage may surface as corrupt data or as a cut stream, so just the clean end
                    // is ruled out.
                    EXPECT_LT(last, 0);
                    EXPECT_NE(last, kYResultEOF);
                }
            }
        }
    }
}

// A zlib or raw stream handed over in the same read as the source's end comes out whole; cut
// short without a known length, it ends in an error.
TEST(YGUnZipStream, BytesWithTheSourcesEndAndCutStreams)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> plain = sampleText(30000);
    for (int32_t mode : {kYZLibModeZLib, kYZLibModeRaw}) {
        // The window bits given to Python must match the mode: -15 writes bare deflate data, 15
        // adds the zlib header and checksum.
        const std::vector<uint8_t> compressed = bytesOf(halvane::test::runPython(
            "import sys, zlib; c = zlib.compressobj(6, zlib.DEFLATED, " +
                std::string(mode == kYZLibModeRaw ? "-15" : "15") +
                "); sys.stdout.buffer.write(c.compress(open(sys.argv[1], \"rb\").read()) + c.flush())",
            plain));
        ASSERT_FALSE(compressed.empty());
        for (size_t piece : {size_t(1) << 20, size_t(500)}) {
            SCOPED_TRACE(std::to_string(mode) + " piece " + std::to_string(piece));
            YSmartPtr<YGUnZipStream> whole = YMake<YGUnZipStream>(mode);
            whole->setSourceStream(YMake<PieceSource>(compressed, piece, false, true));
            YResult last = 0;
            EXPECT_TRUE(readAll(whole, 8192, &last) == plain);
            EXPECT_EQ(last, kYResultEOF);

            // Half of the bytes always lacks the stream's end, so what was inflated can only be a
            // beginning of the text.
            const std::vector<uint8_t> half(compressed.begin(), compressed.begin() + long(compressed.size() / 2));
            for (bool endWithLast : {false, true}) {
                YSmartPtr<YGUnZipStream> cut = YMake<YGUnZipStream>(mode);
                cut->setSourceStream(YMake<PieceSource>(half, piece, false, endWithLast));
                const std::vector<uint8_t> out = readAll(cut, 8192, &last);
                // No length was announced, so the failure rests on the source's end having been
                // seen while the inflater still expected more.
                EXPECT_EQ(last, kYResultFail);
                EXPECT_LT(out.size(), plain.size());
                EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
            }
        }
    }
}

} // namespace
