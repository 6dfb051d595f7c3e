/*
 * Checks decoding against a three-frame 64x48 stream made by x264. A helper cuts the stream into
 * access units, and the test runs once for each value of endAfterMissingParameterSets. Each run
 * first offers the second unit to a new decoder, then reopens the same object and decodes the
 * units in order.
 */
#include "ZoduDideruz/OpenH264/YOpenH264Stream.h"

#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/H264TestStream.h"

#include <gtest/gtest.h>

#include <wels/codec_api.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The stream's access units, cut at its delimiters (the first holds the parameter sets).
std::vector<Bytes> openH264StreamTestUnits(const Bytes& stream)
{
    std::vector<Bytes> out;
    std::vector<YAnnexB2AVCCConverter::NALUnit> units;
    if (!YAnnexB2AVCCConverter::findNALUnits(stream.data(), stream.size(), units)) return out;
    for (const auto& unit : units) {
        const uint8_t* begin = stream.data() + unit.start;
        // The low five bits of the byte after the start code are the NAL unit type, and 9 is the
        // access unit delimiter: 0x09 opens a new unit, while 0x67 gives 7, a sequence parameter
        // set, and joins the current one. The empty check keeps out.back() valid when the stream
        // doesn't begin with a delimiter.
        if ((begin[unit.startCodeSize] & 0x1F) == 9 || out.empty()) out.emplace_back();
        out.back().insert(out.back().end(), begin, begin + unit.length);
    }
    return out;
}

} // namespace

TEST(YOpenH264Stream, EachUnitGivesItsPictureAndAUnitWithoutParameterSetsIsEndedOnlyWhenAsked)
{
    HALVANE_REQUIRE_TOOL("x264");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    // The cutting above depends on --aud, which writes the delimiters. Baseline has no B-frames,
    // so pictures come out in the order of their units.
    const auto stream = halvane::test::x264TestStream("--profile baseline --aud", 64, 48, 3);
    const std::vector<Bytes> units = openH264StreamTestUnits(stream.annexB);
    ASSERT_EQ(units.size(), 3u);
    for (const bool endAfterMissing : {false, true}) {
        SCOPED_TRACE(endAfterMissing);
        YOpenH264StreamOptions options;
        options.concealment = ERROR_CON_FRAME_COPY_CROSS_IDR;
        options.endAfterMissingParameterSets = endAfterMissing;
        YOpenH264Stream decoder;
        ASSERT_FALSE(decoder.open(options));
        // A later unit first: no parameter sets yet, so no picture.
        const YOpenH264Picture early = decoder.decode(units[1].data(), int(units[1].size()));
        EXPECT_EQ(early.firstState, dsNoParamSets);
        EXPECT_EQ(early.ended, endAfterMissing);
        EXPECT_NE(early.bufferStatus, 1);
        ASSERT_FALSE(decoder.open(options)); // afresh, for the stream in its order
        for (const Bytes& unit : units) {
            const YOpenH264Picture picture = decoder.decode(unit.data(), int(unit.size()));
            EXPECT_EQ(picture.firstState, dsErrorFree);
            EXPECT_EQ(picture.state, dsErrorFree);
            ASSERT_EQ(picture.bufferStatus, 1);
            EXPECT_EQ(picture.width, 64);
            EXPECT_EQ(picture.height, 48);
            EXPECT_EQ(picture.format, videoFormatI420);
            // Rows may be padded, so strides are only bounded from below: 64 for luma and 64 / 2 =
            // 32 for I420 chroma.
            EXPECT_GE(picture.lumaStride, 64);
            EXPECT_GE(picture.chromaStride, 32);
            EXPECT_TRUE(picture.planes[0] && picture.planes[1] && picture.planes[2]);
        }
    }
}
