/*
 * Checks the conversions against values worked out by hand and against ffmpeg's own output. Real
 * encoders supply avcC and hvcC records, which are parsed into descriptions and then media types,
 * with ffprobe as the independent source for the size. Pictures are filled with a known byte
 * pattern, so that an expected value names the source byte it came from. Damaged records, refused
 * locks and samples over the wrong buffer class cover the null answers.
 */
#include "ZoduDideruz/Media/YMediaHelpersApple.h"

#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"
#include "ZoduDideruz/Media/Platform/Linux/YCMSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaHelpersMac.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"
#include "ZoduDideruz/Media/YMediaSampleBufferIOSurface.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/H264TestStream.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(YMediaHelpersApple, TimesAndRates)
{
    const YCMTime half = YMediaHelpersApple::timeFromSeconds(0.5);
    // 0.5 × 6000 = 3000 units, and 0.5 has an exact binary form, so the way back can be compared
    // for equality.
    EXPECT_EQ(half.value, 3000);
    EXPECT_EQ(half.timescale, 6000);
    EXPECT_TRUE(half.isValid());
    EXPECT_EQ(half.epoch, 0);
    EXPECT_EQ(YMediaHelpersApple::secondsFromTime(half), 0.5);
    EXPECT_EQ(YMediaHelpersApple::rateFromTime(YCMTime{100, 6000, YCMTime::kValid, 0}), 60.0);
    // -0.00025 × 6000 is -1.5, which tells truncation toward zero (-1) from rounding down (-2).
    EXPECT_EQ(YMediaHelpersApple::timeFromSeconds(-0.00025).value, -1);
}

// The configuration record ffmpeg writes into an MP4 for the encoder, and ffprobe's size.
struct HelpersTestRecord {
    Bytes record;
    std::string probed;
};

// Encodes two frames into a new MP4 and cuts the named box out of it. When ffmpeg fails the record
// stays empty, which the caller asserts on.
HelpersTestRecord helpersTestRecord(const std::string& encoder, const char* box, int width, int height)
{
    // The counter gives each call in this process its own file, so two cases with the same encoder
    // do not share one.
    static int serial = 0;
    const std::string path = halvane::test::testHome() + "/record-" + std::to_string(++serial) + ".mp4";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    HelpersTestRecord out;
    if (!halvane::test::runQuietly("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v 2 " +
                                   "-pix_fmt yuv420p -c:v " + encoder + " " + path))
        return out;
    out.record = halvane::test::mp4BoxBody(halvane::test::readTestFile(path), box);
    // This output form is a bare "176,144", the same text the test builds from the description's
    // width and height.
    FILE* probe = popen(("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " + path)
                            .c_str(),
                        "r");
    // The zeroed buffer is read only after fgets succeeds; if ffprobe cannot start or prints
    // nothing, probed stays empty and the size comparison fails.
    char line[64] = {};
    if (probe) {
        if (fgets(line, sizeof line, probe)) out.probed = halvane::test::trimmed(line);
        pclose(probe);
    }
    return out;
}

TEST(YMediaHelpersApple, DescriptionsOfFfmpegRecordsHaveFfprobesSize)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    HALVANE_REQUIRE_TOOL("ffprobe");
    struct Case {
        const char* encoder;
        const char* box;
        int width, height;
        int32_t format;
        // H.264 codes whole 16 × 16 macroblocks: 176 × 144 fits exactly, while 200 × 118 is coded
        // as 208 × 128 and cropped, so the second case also tests cropping. The high profile adds
        // fields to the SPS that baseline lacks.
        int64_t attribute;
    } cases[] = {{"libx264 -profile:v baseline", "avcC", 176, 144, kYMediaFormatAVCC, kYMediaAttributeExtraDataAVCC},
                 {"libx264 -profile:v high", "avcC", 200, 118, kYMediaFormatAVCC, kYMediaAttributeExtraDataAVCC},
                 {"libx265 -x265-params log-level=none", "hvcC", 200, 118, kYMediaFormatHVCC,
                  kYMediaAttributeExtraDataHVCC},
                 {"libx265 -x265-params log-level=none", "hvcC", 64, 64, kYMediaFormatHVCC, kYMediaAttributeExtraDataHVCC}};
    for (const Case& c : cases) {
        // Names the encoder and size in a failure message, since all cases share the same checks.
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const HelpersTestRecord made = helpersTestRecord(c.encoder, c.box, c.width, c.height);
        ASSERT_FALSE(made.record.empty());
        YSmartPtr<YData> record = YData::dataWithBytes(made.record.data(), made.record.size());
        YSmartPtr<YCMFormatDescription> description = c.format == kYMediaFormatAVCC
                                                          ? YMediaHelpersApple::formatDescriptionFromAVCC(record.get())
                                                          : YMediaHelpersApple::formatDescriptionFromHVCC(record.get());
        ASSERT_TRUE(description);
        EXPECT_EQ(std::to_string(description->width()) + "," + std::to_string(description->height()), made.probed);
        YSmartPtr<YMutableMediaType> type = YMediaHelpersApple::mediaTypeFromFormatDescription(description.get());
        ASSERT_TRUE(type);
        EXPECT_EQ(type->format(), c.format);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), description->width());
        EXPECT_TRUE(type->dataAttribute(c.attribute));
        EXPECT_FALSE(type->hasAttribute(kYMediaAttributeAspectWidth));
        // A record of another version gives none; so does one cut anywhere in its parameter sets.
        Bytes other = made.record;
        other[0] = 2;
        // Inside the first PPS of an avcC record; inside the SPS of an hvcC one.
        const size_t inside = c.format == kYMediaFormatAVCC ? 8 + (size_t(made.record[6]) << 8 | made.record[7]) + 4 : 40;
        // Seven bytes are below the minimum of both parsers. At 25 bytes an hvcC record has its
        // fixed header but not the 28 bytes needed to reach the first unit.
        const Bytes bad[] = {other, Bytes(made.record.begin(), made.record.begin() + 7),
                             Bytes(made.record.begin(), made.record.begin() + 25),
                             Bytes(made.record.begin(), made.record.begin() + long(inside))};
        for (const Bytes& b : bad) {
            YSmartPtr<YData> data = YData::dataWithBytes(b.data(), b.size());
            EXPECT_FALSE(c.format == kYMediaFormatAVCC ? YMediaHelpersApple::formatDescriptionFromAVCC(data.get())
                                                       : YMediaHelpersApple::formatDescriptionFromHVCC(data.get()))
                << b.size();
        }
    }
}

TEST(YMediaHelpersApple, AspectRatiosAndOtherSubtypes)
{
    auto description = YMake<YCMFormatDescription>(int32_t(YCMFormatDescription::fourCC("vide")),
                                                   int32_t(YCMFormatDescription::fourCC("avc1")), 640, 480);
    // Sets a ratio that is present but not positive, which must leave both attributes out.
    description->setPixelAspectRatio(0, 0);
    YSmartPtr<YMutableMediaType> type = YMediaHelpersApple::mediaTypeFromFormatDescription(description.get());
    ASSERT_TRUE(type);
    EXPECT_FALSE(type->hasAttribute(kYMediaAttributeAspectWidth));
    EXPECT_FALSE(type->hasAttribute(kYMediaAttributeAspectHeight));
    description->setPixelAspectRatio(4, 3);
    type = YMediaHelpersApple::mediaTypeFromFormatDescription(description.get());
    EXPECT_EQ(type->intAttribute(kYMediaAttributeAspectWidth), 4);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeAspectHeight), 3);
    auto jpeg = YMake<YCMFormatDescription>(int32_t(YCMFormatDescription::fourCC("vide")),
                                            int32_t(YCMFormatDescription::fourCC("jpeg")), 8, 8);
    // Only the media type is wrong here, while the jpeg description above has only a wrong
    // subtype, so each check is tested by itself.
    auto sound = YMake<YCMFormatDescription>(int32_t(YCMFormatDescription::fourCC("soun")),
                                             int32_t(YCMFormatDescription::fourCC("avc1")), 8, 8);
    EXPECT_FALSE(YMediaHelpersApple::mediaTypeFromFormatDescription(jpeg.get()));
    EXPECT_FALSE(YMediaHelpersApple::mediaTypeFromFormatDescription(sound.get()));
    EXPECT_FALSE(YMediaHelpersApple::mediaTypeFromFormatDescription(nullptr));
}

TEST(YMediaHelpersApple, SamplesFromPixelBuffers)
{
    YSmartPtr<YPixelBuffer> picture = YPixelBuffer::pixelBuffer(kYMediaFormat2VUY, 10, 4);
    ASSERT_TRUE(picture);
    uint8_t* base = picture->mutableBaseAddress();
    // Every byte holds its own index modulo 256, so row r, byte b reads as r × pitch + b, cut to 8
    // bits.
    for (uint64_t i = 0; i < picture->allocationSize(); ++i) base[i] = uint8_t(i);
    // Taken from the picture because rows may be padded beyond the 20 bytes that 10 pixels of 2VUY
    // need.
    const uint64_t pitch = picture->planePitch(0);

    // wrap is true here on purpose: YV12 must be converted all the same.
    YSmartPtr<YMediaSample> yv12 =
        YMediaHelpersApple::sampleFromPixelBuffer(picture.get(), YMediaType::videoType(kYMediaFormatYV12).get(), true, 1.5);
    ASSERT_TRUE(yv12);
    const YMediaType* type = yv12->mediaType();
    EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), 10);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeYOffset), 0);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeYPitch), 12);
    // Four luma rows of 12 bytes end at 48. Each chroma plane has two rows of 8 bytes, so V starts
    // at 64 and the sample ends at 80.
    EXPECT_EQ(type->intAttribute(kYMediaAttributeUOffset), 48);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeUPitch), 8);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeVOffset), 64);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeVPitch), 8);
    EXPECT_EQ(yv12->length(), 80u);
    EXPECT_EQ(yv12->time(), 1.5);
    // Row 1, pixel 3 is byte 2 × 3 + 1 of its row; chroma row 0 comes from row 1.
    EXPECT_EQ(yv12->bytes()[12 + 3], uint8_t(pitch + 7));
    // 2VUY stores U, Y, V, Y for two pixels, so the second U of a row is its byte 4.
    EXPECT_EQ(yv12->bytes()[48 + 1], uint8_t(pitch + 4));
    // A count of zero shows that the conversion released its lock.
    EXPECT_EQ(picture->lockCount(), 0);

    // Other formats are wrapped when asked, else copied row for row.
    YSmartPtr<YMediaType> packed = YMediaType::videoType(kYMediaFormat2VUY);
    YSmartPtr<YMediaSample> wrapped = YMediaHelpersApple::sampleFromPixelBuffer(picture.get(), packed.get(), true, 2.0);
    ASSERT_TRUE(wrapped);
    EXPECT_TRUE(YCastPtr<YMediaSampleBufferCVPB>(wrapped->buffer()));
    // The same pointer comes back, so no copy of the picture was made.
    EXPECT_EQ(YMediaHelpersApple::pixelBufferFromSample(wrapped.get()).get(), picture.get());
    YSmartPtr<YMediaSample> copied = YMediaHelpersApple::sampleFromPixelBuffer(picture.get(), packed.get(), false, -1);
    ASSERT_TRUE(copied);
    // The copy spans all four rows with their padding, and the byte checked next sits at the start
    // of row 1 to show that the pitch was kept.
    EXPECT_EQ(copied->length(), pitch * 4);
    EXPECT_EQ(copied->bytes()[pitch + 1], uint8_t(pitch + 1));
    EXPECT_FALSE(YMediaHelpersApple::pixelBufferFromSample(copied.get()));

    // The capture must exist before the failing call, or its log line would be missed.
    halvane::test::LogCapture log;
    picture->setLockFails(true);
    // Copying is requested because the wrapped path takes no lock and would succeed.
    EXPECT_FALSE(YMediaHelpersApple::sampleFromPixelBuffer(picture.get(), packed.get(), false, -1));
    EXPECT_TRUE(log.contains("YMediaHelpersApple", kYLogLevelInfo, "CVPixelBufferLockBaseAddress() error"));

    // The shared-surface helper answers only for surface samples.
    auto surface = YMediaSample::sampleWithBuffer(packed.get(), YMake<YMediaSampleBufferIOSurface>(picture.get()).get(),
                                                  0, nullptr, -1);
    EXPECT_EQ(YMediaHelpersMac::pixelBufferFromSample(surface.get()).get(), picture.get());
    // Each helper casts to its own buffer class, so a sample made for one gives null in the other,
    // even though both hold the same picture.
    EXPECT_FALSE(YMediaHelpersMac::pixelBufferFromSample(wrapped.get()));
    EXPECT_FALSE(YMediaHelpersApple::pixelBufferFromSample(surface.get()));
}

TEST(YMediaHelpersApple, SampleFromASampleBufferJoinsItsRanges)
{
    // Ranges of 3 and 5 bytes make the loop run twice, with the second read starting at offset 3.
    auto coded = YMake<YCMSampleBuffer>(nullptr, YMediaHelpersApple::timeFromSeconds(1), true);
    coded->appendRange(YData::dataWithBytes("abc", 3).get());
    coded->appendRange(YData::dataWithBytes("defgh", 5).get());
    YSmartPtr<YMediaType> type = YMediaType::videoType(kYMediaFormatAVCC);
    YSmartPtr<YMediaSample> sample = YMediaHelpersApple::sampleFromSampleBuffer(coded.get(), type.get(), 1.0);
    ASSERT_TRUE(sample);
    // The length is passed explicitly because the sample's bytes carry no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sample->bytes()), sample->length()), "abcdefgh");
    // Unlike the picture conversion, this one hands on the caller's type itself, not a sized copy.
    EXPECT_EQ(sample->mediaType(), type.get());
    EXPECT_EQ(sample->time(), 1.0);
}

} // namespace
