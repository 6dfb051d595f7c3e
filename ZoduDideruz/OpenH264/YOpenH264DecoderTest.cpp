/*
 * Checks the decoder's interface, its AVCC rewrite and its pictures. The plain tests need no tools
 * and work on hand-written bytes. The stream tests encode clips with x264, cut them into samples,
 * decode them and bring the pictures to packed I420, so that one comparison serves the three
 * output layouts. ffmpeg's decoding of the same stream is the reference for the exact comparison.
 */
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/H264TestStream.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A stream cut into access units at its delimiters, with its parameter sets in Annex B form.
struct OpenH264TestUnits {
    // Copies of the parameter sets; the same units also stay in their access units.
    Bytes parameterSets;
    std::vector<Bytes> accessUnits;
};

// A delimiter, NAL type 9, opens a new access unit, so the stream must be encoded with delimiters;
// without them everything would land in one unit. A stream in which no units are found gives an
// empty result.
OpenH264TestUnits openH264TestSplit(const Bytes& stream)
{
    OpenH264TestUnits out;
    std::vector<YAnnexB2AVCCConverter::NALUnit> units;
    if (!YAnnexB2AVCCConverter::findNALUnits(stream.data(), stream.size(), units)) return out;
    for (const auto& unit : units) {
        const uint8_t* begin = stream.data() + unit.start;
        // The unit begins at its start code, so the header byte follows the code, and its low five
        // bits are the type.
        const uint8_t type = begin[unit.startCodeSize] & 0x1F;
        // The second condition opens a first access unit for a stream that does not begin with a
        // delimiter.
        if (type == 9 || out.accessUnits.empty()) out.accessUnits.emplace_back();
        out.accessUnits.back().insert(out.accessUnits.back().end(), begin, begin + unit.length);
        // Types 7 and 8 are the sequence and picture parameter sets. The size is tested before the
        // append, so the last set taken may carry the total past 200.
        if ((type == 7 || type == 8) && out.parameterSets.size() < 200)
            out.parameterSets.insert(out.parameterSets.end(), begin, begin + unit.length);
    }
    return out;
}

// Width and height are the attributes setInputType insists on; configuration is added by the tests
// that need it.
YSmartPtr<YMutableMediaType> openH264TestType(int32_t format, int32_t width, int32_t height)
{
    auto type = YMutableMediaType::videoType(format);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    return type;
}

// The I420 planes of a decoded picture, whatever its layout.
Bytes openH264TestI420(const YMediaSample* sample)
{
    const YMediaType* type = sample->mediaType();
    const int64_t w = type->longAttribute(kYMediaAttributeWidth);
    const int64_t h = type->longAttribute(kYMediaAttributeHeight);
    const int64_t sY = type->longAttribute(kYMediaAttributeYPitch);
    const uint8_t* bytes = sample->bytes();
    // The planes are gathered without row padding, so pictures with different strides can be
    // compared. The loops halve both dimensions rounding down, so they suit even sizes, as used by
    // these tests.
    Bytes y, u, v;
    for (int64_t row = 0; row < h; ++row) {
        for (int64_t x = 0; x < w; ++x) {
            if (type->format() == kYMediaFormat2VUY) {
                // Packed rows are stepped by their own pitch, not by the Y pitch.
                const uint8_t* line = bytes + row * type->longAttribute(kYMediaAttributePitch);
                y.push_back(line[2 * x + 1]);
                // 2VUY stores Cb, Y, Cr, Y for two pixels. At x = 4 the bytes are Cb at 8, Y at 9
                // and Cr at 10, with the Y of x = 5 at 11. Every row has chroma, so one row of
                // each two is taken to get the I420 height.
                if (row % 2 == 1 && x % 2 == 0) u.push_back(line[2 * x]), v.push_back(line[2 * x + 2]);
            } else {
                y.push_back(bytes[row * sY + x]);
            }
        }
    }
    if (type->format() == kYMediaFormatYV12) {
        for (int64_t row = 0; row < h / 2; ++row)
            for (int64_t x = 0; x < w / 2; ++x) {
                // Offsets and pitches come from the type, so this also checks that the attributes
                // describe where the planes really lie.
                u.push_back(bytes[type->longAttribute(kYMediaAttributeUOffset) + row * type->longAttribute(kYMediaAttributeUPitch) + x]);
                v.push_back(bytes[type->longAttribute(kYMediaAttributeVOffset) + row * type->longAttribute(kYMediaAttributeVPitch) + x]);
            }
    } else if (type->format() == kYMediaFormatNV12) {
        const int64_t offset = type->longAttribute(kYMediaAttributeUVOffset);
        // The pitch counts Cb/Cr pairs per row.
        const int64_t pairs = type->longAttribute(kYMediaAttributeUVPitch);
        for (int64_t row = 0; row < h / 2; ++row)
            for (int64_t x = 0; x < w / 2; ++x) {
                // With a pitch of 80 pairs, the pair at row 1 and x = 3 has its Cb at byte 166
                // after the offset and its Cr at 167.
                u.push_back(bytes[offset + 2 * (row * pairs + x)]);
                v.push_back(bytes[offset + 2 * (row * pairs + x) + 1]);
            }
    }
    // Y, then U, then V, the order in which the reference frames are laid out.
    y.insert(y.end(), u.begin(), u.end());
    y.insert(y.end(), v.begin(), v.end());
    return y;
}

// Decodes every access unit and collects the pictures as I420.
std::vector<Bytes> openH264TestDecodeAll(YOpenH264Decoder* decoder, const std::vector<YSmartPtr<YMediaSample>>& units)
{
    std::vector<Bytes> pictures;
    for (const auto& unit : units) {
        EXPECT_EQ(decoder->putSample(unit.get()), 0);
        // A unit that completes no picture adds nothing, so the result can be shorter than the
        // input. Pulling after each unit matters, because a newer picture would replace one left
        // waiting.
        if (YSmartPtr<YMediaSample> picture = decoder->pullSample()) pictures.push_back(openH264TestI420(picture.get()));
    }
    return pictures;
}

// Goes through the factory rather than making the class directly, so it also covers the
// registration and the cast to the parameters interface.
TEST(YOpenH264Decoder, IsTheSoftwareDecoderOfTheFactory)
{
    auto decoder = YVideoDecoder::create();
    ASSERT_TRUE(decoder);
    EXPECT_EQ(std::string(YUTF8OrEmpty(decoder->name().get())), "OpenH264");
    EXPECT_TRUE(decoder->isSoftware());
    auto* params = YCastPtr<MH264DecoderParams>(decoder.get());
    ASSERT_TRUE(params);
    int32_t profile = 0, level = 0;
    YIntSize size;
    EXPECT_EQ(params->profileLevel(&profile, &level), 0);
    EXPECT_EQ(params->maxSize(&size), 0);
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(level, 52);
    EXPECT_EQ(size, (YIntSize{4096, 2304}));
    YSmartPtr<YArray> types = decoder->outputTypes();
    ASSERT_EQ(types->count(), 3u);
    EXPECT_EQ(types->objectAtIndexAs<YMediaType>(0)->format(), kYMediaFormatYV12);
    EXPECT_EQ(types->objectAtIndexAs<YMediaType>(1)->format(), kYMediaFormat2VUY);
    EXPECT_EQ(types->objectAtIndexAs<YMediaType>(2)->format(), kYMediaFormatNV12);
    // No picture has been decoded yet, so this is the default format.
    EXPECT_EQ(decoder->outputType()->format(), kYMediaFormat2VUY);
    EXPECT_EQ(decoder->flush(), 0);
}

TEST(YOpenH264Decoder, RefusesOtherInputTypesAndOutputFormats)
{
    auto noHeight = YMutableMediaType::videoType(kYMediaFormatH264);
    noHeight->setIntAttribute(kYMediaAttributeWidth, 64);
    // Each entry fails a different condition: the format, the missing height, the media kind and
    // the null check.
    YSmartPtr<YMediaType> refused[] = {openH264TestType(kYMediaFormatYV12, 64, 48), noHeight,
                                       YMediaType::audioType(kYMediaFormatH264), nullptr};
    // One decoder serves every case, as these types are refused before a stream decoder is opened.
    auto decoder = YMake<YOpenH264Decoder>();
    for (const auto& type : refused) EXPECT_EQ(decoder->setInputType(type.get()), -1);
    // A record that runs past itself is no configuration.
    auto badRecord = openH264TestType(kYMediaFormatAVCC, 64, 48);
    // The record announces one sequence parameter set of 40 bytes (0, 40), but a single byte,
    // 0x67, follows.
    const uint8_t record[] = {1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, 40, 0x67};
    badRecord->setObjectAttribute(kYMediaAttributeExtraDataAVCC, YData::dataWithBytes(record, sizeof record).get());
    EXPECT_EQ(decoder->setInputType(badRecord.get()), -1);

    EXPECT_EQ(decoder->setOutputType(YMediaType::videoType(kYMediaFormatNV12).get()), 0);
    EXPECT_EQ(decoder->setOutputType(YMediaType::videoType(302).get()), -1);
    EXPECT_EQ(decoder->setOutputType(nullptr), -1);
    // The two refused calls must have left the earlier choice in place.
    EXPECT_EQ(decoder->outputType()->format(), kYMediaFormatNV12);
}

TEST(YOpenH264Decoder, AVCCWithoutARecordIsAcceptedAfterALogLine)
{
    // The capture has to exist before the call whose log line it should hold.
    halvane::test::LogCapture log;
    auto decoder = YMake<YOpenH264Decoder>();
    EXPECT_EQ(decoder->setInputType(openH264TestType(kYMediaFormatAVCC, 64, 48).get()), 0);
    EXPECT_TRUE(log.contains("YOpenH264Decoder", kYLogLevelDebug, "No extradata!"));
}

TEST(YOpenH264Decoder, RewritesAVCCUnitsToStartCodesInPlace)
{
    // Two units with lengths 5 and 3: 4 + 5 + 4 + 3 = 16 bytes. Only the two length fields may
    // change.
    Bytes sample = {0, 0, 0, 5, 0x65, 1, 2, 3, 4, 0, 0, 0, 3, 0x41, 5, 6};
    ASSERT_TRUE(YOpenH264Decoder::rewriteAVCCToAnnexB(sample.data(), sample.size()));
    EXPECT_EQ(sample, (Bytes{0, 0, 0, 1, 0x65, 1, 2, 3, 4, 0, 0, 0, 1, 0x41, 5, 6}));
    // The first two samples begin with a good unit. A rewrite that checked as it went would
    // already have changed that unit's length when it met the bad one, and the comparison below
    // would fail.
    const Bytes bad[] = {{0, 0, 0, 5, 0x65, 1, 2, 3, 4, 0, 0},          // last length field cut
                         {0, 0, 0, 5, 0x65, 1, 2, 3, 4, 0, 0, 0, 4, 0x41, 5, 6}, // length past the end
                         {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}};
    // Each sample is taken by value, because the rewrite works in place and the array is const.
    for (Bytes copy : bad) {
        const Bytes before = copy;
        EXPECT_FALSE(YOpenH264Decoder::rewriteAVCCToAnnexB(copy.data(), copy.size()));
        EXPECT_EQ(copy, before);
    }
}

class YOpenH264DecoderStreams : public testing::Test {
protected:
    void SetUp() override
    {
        // The streams are made by x264 and the reference pictures by ffmpeg, so both are asked for
        // before each test of this fixture.
        HALVANE_REQUIRE_TOOL("x264");
        HALVANE_REQUIRE_TOOL("ffmpeg");
    }
};

// Runs every pairing of two profiles, three output layouts and two framings, twelve decoders in
// all, against one reference per stream.
TEST_F(YOpenH264DecoderStreams, PicturesEqualFfmpegsInEveryFramingAndLayout)
{
    // 120 by 68 is not a multiple of the macroblock size: the stream crops its pictures.
    for (const char* options : {"--profile baseline --aud", "--profile main --bframes 0 --aud"}) {
        const auto stream = halvane::test::x264TestStream(options, 120, 68, 5);
        ASSERT_FALSE(stream.annexB.empty()) << options;
        const Bytes decoded = halvane::test::ffmpegDecodeH264(stream.annexB);
        // I420 has half a byte of chroma for each pixel: 120 * 68 * 3 / 2 = 12240 bytes. The
        // visible size is meant, not the 128 by 80 of whole macroblocks.
        const size_t frameBytes = 120 * 68 * 3 / 2;
        std::vector<Bytes> reference;
        for (size_t at = 0; at + frameBytes <= decoded.size(); at += frameBytes)
            reference.emplace_back(decoded.begin() + long(at), decoded.begin() + long(at + frameBytes));
        // The reference is checked itself before anything is compared with it: the number of
        // frames here, then the luma of the first one against the source.
        ASSERT_EQ(reference.size(), 5u);
        // Decoded close to the pictures x264 was given.
        EXPECT_GT(halvane::test::planePSNR(reference[0].data(), stream.yuv.data(), 120 * 68), 30.0);

        const OpenH264TestUnits split = openH264TestSplit(stream.annexB);
        auto annexBType = openH264TestType(kYMediaFormatH264, 120, 68);
        // In Annex B the sets go in as configuration and come again inside the first access unit;
        // the decoder must accept both.
        annexBType->setObjectAttribute(kYMediaAttributeExtraDataAnnexB,
                                       YData::dataWithBytes(split.parameterSets.data(), split.parameterSets.size()).get());
        for (int32_t format : {kYMediaFormatYV12, kYMediaFormatNV12, kYMediaFormat2VUY}) {
            for (bool avcc : {false, true}) {
                SCOPED_TRACE(std::string(options) + " format " + std::to_string(format) + (avcc ? " avcc" : " annexb"));
                std::vector<YSmartPtr<YMediaSample>> samples;
                YSmartPtr<YMediaType> input = annexBType;
                if (avcc) {
                    // Converted anew for each layout, since decoding AVCC may turn the length
                    // fields of a sample into start codes and leave it unfit for a second decoder.
                    auto converter = YAnnexB2AVCCConverter::create();
                    bool changed = false;
                    YSmartPtr<YMutableArray> frames =
                        converter->convertToArray(stream.annexB.data(), stream.annexB.size(), 120, 68, false, &changed);
                    ASSERT_TRUE(frames);
                    for (uint64_t i = 0; i < frames->count(); ++i) samples.push_back(frames->objectAtIndexAs<YMediaSample>(i));
                    // Asked for after the conversion, so that the type belongs to the stream just
                    // converted.
                    input = converter->outputType();
                } else {
                    for (size_t i = 0; i < split.accessUnits.size(); ++i)
                        samples.push_back(YMediaSample::sampleWithBytes(nullptr, split.accessUnits[i].data(),
                                                                        split.accessUnits[i].size(), 0, nullptr, double(i)));
                }
                auto decoder = YMake<YOpenH264Decoder>();
                ASSERT_EQ(decoder->setOutputType(YMediaType::videoType(format).get()), 0);
                ASSERT_EQ(decoder->setInputType(input.get()), 0);
                const std::vector<Bytes> pictures = openH264TestDecodeAll(decoder.get(), samples);
                // OpenH264 keeps the last picture of a Main stream for reordering (only a flush
                // at the end of the stream would give it); every other one comes in order.
                const bool baseline = std::string(options).find("baseline") != std::string::npos;
                // Five pictures for Baseline and four for Main.
                ASSERT_EQ(pictures.size(), baseline ? reference.size() : reference.size() - 1);
                // H.264 decoding is exactly defined, so two decoders must agree in every byte and
                // no tolerance is needed.
                for (size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == reference[i]) << "picture " << i;
            }
        }
    }
}

TEST_F(YOpenH264DecoderStreams, PendingPicturesAndUnitsWithoutOne)
{
    const auto stream = halvane::test::x264TestStream("--profile baseline --aud", 64, 48, 3);
    const OpenH264TestUnits split = openH264TestSplit(stream.annexB);
    ASSERT_EQ(split.accessUnits.size(), 3u);
    auto decoder = YMake<YOpenH264Decoder>();
    decoder->setOutputType(YMediaType::videoType(kYMediaFormatYV12).get());
    // This type carries no configuration, so the decoder has to get its parameter sets from the
    // samples.
    ASSERT_EQ(decoder->setInputType(openH264TestType(kYMediaFormatH264, 64, 48).get()), 0);
    // Parameter sets alone complete no picture.
    auto sets = YMediaSample::sampleWithBytes(nullptr, split.parameterSets.data(), split.parameterSets.size(), 0,
                                              nullptr, 0.0);
    EXPECT_EQ(decoder->putSample(sets.get()), 0);
    EXPECT_FALSE(decoder->pullSample());
    // Two pictures without a pull: the second waits.
    for (int i = 0; i < 2; ++i) {
        // The units are given the times 1.0 and 2.0, which tells below which picture was kept.
        auto unit = YMediaSample::sampleWithBytes(nullptr, split.accessUnits[size_t(i)].data(),
                                                  split.accessUnits[size_t(i)].size(), 0, nullptr, 1.0 + i);
        EXPECT_EQ(decoder->putSample(unit.get()), 0);
    }
    YSmartPtr<YMediaSample> picture = decoder->pullSample();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->time(), 2.0);
    // The first pull emptied the slot, and the replaced picture must not come back.
    EXPECT_FALSE(decoder->pullSample());
    const YMediaType* type = picture->mediaType();
    EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), 64);
    const int64_t sY = type->longAttribute(kYMediaAttributeYPitch);
    const int64_t sC = type->longAttribute(kYMediaAttributeUPitch);
    // The planes follow each other without gaps: 48 rows of luma, then 24 rows each of U and V.
    // The length is sY * 48 + 2 * sC * 24, the same as (sY + sC) * 48.
    EXPECT_EQ(type->longAttribute(kYMediaAttributeUOffset), sY * 48);
    EXPECT_EQ(type->longAttribute(kYMediaAttributeVOffset), sY * 48 + sC * 24);
    EXPECT_EQ(picture->length(), uint64_t((sY + sC) * 48));
    // The next picture of the same layout keeps the type.
    auto third = YMediaSample::sampleWithBytes(nullptr, split.accessUnits[2].data(), split.accessUnits[2].size(), 0,
                                               nullptr, 3.0);
    decoder->putSample(third.get());
    YSmartPtr<YMediaSample> next = decoder->pullSample();
    ASSERT_TRUE(next);
    // Compares addresses, not contents: the decoder must hand out the same type object while the
    // layout stays the same. The earlier picture is still held here, so the pointer remains good.
    EXPECT_EQ(next->mediaType(), type);
}

// The output must be sized from the decoded picture, and a damaged sample must not spoil the ones
// after it. Both are tried in each layout, since each has its own size formula and copy.
TEST_F(YOpenH264DecoderStreams, PicturesLargerThanTheTypeAndBadSamplesAreSafe)
{
    const auto stream = halvane::test::x264TestStream("--profile baseline --aud", 96, 64, 2);
    auto converter = YAnnexB2AVCCConverter::create();
    bool changed = false;
    // The type announces 32 by 32; the stream's pictures are 96 by 64.
    YSmartPtr<YMutableArray> frames =
        converter->convertToArray(stream.annexB.data(), stream.annexB.size(), 32, 32, false, &changed);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->count(), 2u);
    // One capture serves the three rounds, which is why it is cleared before each cut sample.
    halvane::test::LogCapture log;
    for (int32_t format : {kYMediaFormatYV12, kYMediaFormatNV12, kYMediaFormat2VUY}) {
        auto decoder = YMake<YOpenH264Decoder>();
        decoder->setOutputType(YMediaType::videoType(format).get());
        ASSERT_EQ(decoder->setInputType(converter->outputType()), 0);
        // The first frame is needed whole again for every decoder: decode a copy.
        YSmartPtr<YMediaSample> copy = YCast<YMediaSample>(frames->objectAtIndexAs<YMediaSample>(0)->mutableCopy().get());
        // The rewrite may replace the length fields in the sample it is given; the next round
        // would then read them as lengths of 1.
        decoder->putSample(copy.get());
        YSmartPtr<YMediaSample> picture = decoder->pullSample();
        ASSERT_TRUE(picture) << format;
        // 96 by 64 is the stream's own size; 32 by 32 here would mean the announced type had been
        // believed.
        EXPECT_EQ(picture->mediaType()->intAttribute(kYMediaAttributeWidth), 96);
        EXPECT_EQ(picture->mediaType()->intAttribute(kYMediaAttributeHeight), 64);
        // A cut sample is logged and skipped; the decoder goes on with the next one.
        const YMediaSample* second = frames->objectAtIndexAs<YMediaSample>(1).get();
        // Without its last byte, the final unit's length runs one past the end. The rewrite
        // refuses the whole sample before the decoder sees a byte of it.
        auto cut = YMediaSample::sampleWithBytes(nullptr, second->bytes(), second->length() - 1, 0, nullptr, 5.0);
        log.clear();
        EXPECT_EQ(decoder->putSample(cut.get()), 0);
        EXPECT_FALSE(decoder->pullSample());
        EXPECT_TRUE(log.contains("YOpenH264Decoder", kYLogLevelDebug, "decode fail"));
        auto whole = YMediaSample::sampleWithBytes(nullptr, second->bytes(), second->length(), 0, nullptr, 6.0);
        decoder->putSample(whole.get());
        // This picture is predicted from the first one, so it also shows that the cut sample left
        // the decoder's state alone.
        EXPECT_TRUE(decoder->pullSample());
    }
}

} // namespace
