/*
 * Drives the encoder that the video encoder factory returns, from type negotiation to whole
 * streams. The helpers wrap NV12 bytes in pixel-buffer samples, push them through encodeSample,
 * collect what pullSample gives and join the coded samples into one Annex B stream. The stream
 * tests draw their pictures with ffmpeg and judge the result from outside, by decoding it with
 * ffmpeg or listing its frames with ffprobe. Samples are pulled after each picture, and once more
 * after flush, so that none is left behind.
 */
#include "ZoduDideruz/OpenH264/YVTH264Encoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"
#include "ZoduDideruz/Media/YMediaTypeConverter.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTCompressionSession.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTProperties.h"
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/H264TestStream.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Both sides are multiples of 16, so a picture is 10 by 6 whole macroblocks and needs no cropping.
// One NV12 picture takes 160 * 96 * 3 / 2 = 23040 bytes.
constexpr int kEncoderTestWidth = 160;
constexpr int kEncoderTestHeight = 96;

// An encoder from the factory with its input type already set, since width and height must be on
// the type for it to be accepted. The checks are EXPECT because the ASSERT forms only work in
// functions that return void.
YSmartPtr<YVTH264Encoder> encoderTestEncoder(int32_t format, int width = kEncoderTestWidth,
                                             int height = kEncoderTestHeight)
{
    auto encoder = YCast<YVTH264Encoder>(YVideoEncoder::create().get());
    auto type = YMutableMediaType::videoType(format);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    EXPECT_TRUE(encoder);
    if (encoder) EXPECT_EQ(encoder->setInputType(type.get()), 0);
    return encoder;
}

// A pixel-buffer sample of one NV12 picture (I420-sized bytes: the Y plane, then the UV pairs).
YSmartPtr<YMediaSample> encoderTestPicture(int32_t format, const uint8_t* nv12, double time,
                                           int width = kEncoderTestWidth, int height = kEncoderTestHeight)
{
    YSmartPtr<YPixelBuffer> picture = YPixelBuffer::pixelBuffer(format, width, height);
    uint8_t* base = picture->mutableBaseAddress();
    // The source rows are packed tightly while the pixel buffer has its own pitch, so each plane
    // is copied row by row and not in one block.
    for (int row = 0; row < height; ++row)
        std::memcpy(base + picture->planeOffset(0) + row * picture->planePitch(0), nv12 + row * width, size_t(width));
    // The UV pairs start after the whole Y plane, at byte 15360 for 160x96. There are half as many
    // rows, 48, but each is still 160 bytes wide because U and V share it.
    const uint8_t* uv = nv12 + width * height;
    for (int row = 0; row < height / 2; ++row)
        std::memcpy(base + picture->planeOffset(1) + row * picture->planePitch(1), uv + row * width, size_t(width));
    auto type = YMutableMediaType::videoType(format);
    // The time given here is what the tests later look for on the coded sample.
    return YMediaSample::sampleWithBuffer(type.get(), YMake<YMediaSampleBufferCVPB>(picture.get()).get(), 0, nullptr,
                                          time);
}

// The coded samples as one Annex B stream, parameter sets first.
Bytes encoderTestAnnexB(const YMediaType* type, const std::vector<YSmartPtr<YMediaSample>>& coded)
{
    Bytes stream;
    // The parameter sets are kept in the extra data of the output type, not taken from the
    // samples, so they are converted on their own and put in front. A decoder could not start
    // without them.
    YSmartPtr<YData> sets = YMediaTypeConverter::annexBFromAVCC(type->dataAttribute(kYMediaAttributeExtraDataAVCC).get(),
                                                                nullptr);
    // An empty stream stands for failure, here and in the loop below; the caller asserts that the
    // stream is not empty.
    if (!sets) return stream;
    const auto* bytes = static_cast<const uint8_t*>(sets->bytes());
    stream.assign(bytes, bytes + sets->length());
    for (const auto& sample : coded) {
        // The rewrite changes the bytes it is given, turning length prefixes into start codes
        // without changing the size, so it works on a copy and the coded sample stays AVCC.
        Bytes unit(sample->bytes(), sample->bytes() + sample->length());
        if (!YOpenH264Decoder::rewriteAVCCToAnnexB(unit.data(), unit.size())) return {};
        stream.insert(stream.end(), unit.begin(), unit.end());
    }
    return stream;
}

// Encodes count pictures at 25 a second and returns all coded samples in the order they were
// pulled. The picture with index forcedKey is requested as a key frame; -1 matches no index, so
// none is forced.
std::vector<YSmartPtr<YMediaSample>> encoderTestRun(YVTH264Encoder* encoder, int32_t format, const Bytes& frames,
                                                    int count, int forcedKey, int width = kEncoderTestWidth,
                                                    int height = kEncoderTestHeight)
{
    std::vector<YSmartPtr<YMediaSample>> coded;
    const size_t frameBytes = size_t(width * height * 3 / 2);
    for (int i = 0; i < count; ++i) {
        // Picture 3 of the small size, for example, starts at byte 3 * 23040 = 69120 and carries
        // the time 0.12.
        auto picture = encoderTestPicture(format, frames.data() + size_t(i) * frameBytes, i / 25.0, width, height);
        EXPECT_EQ(encoder->encodeSample(picture.get(), i == forcedKey), 0);
        while (YSmartPtr<YMediaSample> out = encoder->pullSample()) coded.push_back(out);
    }
    // Pictures the encoder still holds come out only now, so the queue has to be drained a second
    // time.
    EXPECT_EQ(encoder->flush(), 0);
    while (YSmartPtr<YMediaSample> out = encoder->pullSample()) coded.push_back(out);
    return coded;
}

// Covers what can be asked of the encoder before any input type is accepted: its name, the
// hardware switches, and which types it takes or refuses.
TEST(YVTH264Encoder, IsTheVideoEncoderOfTheFactory)
{
    auto encoder = YCast<YVTH264Encoder>(YVideoEncoder::create().get());
    ASSERT_TRUE(encoder);
    EXPECT_EQ(std::string(YUTF8OrEmpty(encoder->name().get())), "VTH264 (sw)");
    EXPECT_TRUE(encoder->isHardwareSupported());
    EXPECT_EQ(encoder->setHardwareEnabled(false), 0);
    EXPECT_FALSE(encoder->isHardwareUsed());
    auto packed = YMutableMediaType::videoType(kYMediaFormat2VUY);
    packed->setIntAttribute(kYMediaAttributeWidth, 64);
    packed->setIntAttribute(kYMediaAttributeHeight, 64);
    // The size is present here, so the refusal is due to the packed pixel format alone.
    EXPECT_EQ(encoder->setInputType(packed.get()), -1);
    // The opposite case: 302 is a format the encoder takes, but this type has no width or height.
    EXPECT_EQ(encoder->setInputType(YMediaType::videoType(302).get()), -1);
    // Asking for H264 is accepted and asking for AVCC is refused, although the type reported once
    // pictures are encoded is AVCC.
    EXPECT_EQ(encoder->setOutputType(YMediaType::videoType(kYMediaFormatH264).get()), 0);
    EXPECT_EQ(encoder->setOutputType(YMediaType::videoType(kYMediaFormatAVCC).get()), -1);
    ASSERT_EQ(encoder->outputTypes()->count(), 1u);
    YIntSize size;
    encoder->maxSize(&size);
    EXPECT_EQ(size, (YIntSize{1920, 1080}));
    // The accepted setOutputType call did not create an output type.
    EXPECT_FALSE(encoder->outputType());
}

// Checks that profile and level map to a session property name and back, and that the rate and
// key-frame settings reach the session.
TEST(YVTH264Encoder, ProfileLevelsByTheTable)
{
    auto encoder = encoderTestEncoder(302);
    // The 9s are markers. With no profile chosen yet the call fails, but it still overwrites the
    // profile with 0.
    int32_t profile = 9, level = 9;
    EXPECT_EQ(encoder->profileLevel(&profile, &level), -1);
    EXPECT_EQ(profile, 0);
    // Profile 4 is High and 41 is level 4.1. The name is read straight from the session, to show
    // that the setting arrived there and was not just remembered by the encoder.
    EXPECT_EQ(encoder->setProfileLevel(4, 41), 0);
    auto name = YCast<YString>(encoder->session()->copyProperty(kVTCompressionPropertyKey_ProfileLevel).get());
    ASSERT_TRUE(name);
    EXPECT_EQ(std::string(YUTF8OrEmpty(name.get())), "H264_High_4_1");
    EXPECT_EQ(encoder->profileLevel(&profile, &level), 0);
    EXPECT_EQ(profile, 4);
    EXPECT_EQ(level, 41);
    // The table pairs no High profile with level 6.0, so the call is refused.
    EXPECT_EQ(encoder->setProfileLevel(4, 60), -1);
    // Level 0 means automatic, and it must come back as 0 and not as some level picked for it.
    EXPECT_EQ(encoder->setProfileLevel(2, 0), 0);
    EXPECT_EQ(encoder->profileLevel(&profile, &level), 0);
    EXPECT_EQ(profile, 2);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(encoder->averageBitRate(), -1);
    EXPECT_EQ(encoder->setDataRateLimit(250000), 0);
    auto limits = YCast<YArray>(encoder->session()->copyProperty(kVTCompressionPropertyKey_DataRateLimits).get());
    ASSERT_TRUE(limits);
    // The limit is stored as a pair of bytes and seconds: 250000 bytes in any 1.0 second, which is
    // 2 Mbit/s.
    EXPECT_EQ(limits->objectAtIndexAs<YNumber>(0)->longValue(), 250000);
    EXPECT_EQ(limits->objectAtIndexAs<YNumber>(1)->doubleValue(), 1.0);
    EXPECT_EQ(encoder->setMaxKeyFrameInterval(12), 0);
    int32_t interval = 0;
    EXPECT_EQ(encoder->maxKeyFrameInterval(&interval), 0);
    EXPECT_EQ(interval, 12);
}

class YVTH264EncoderStreams : public testing::Test {
protected:
    // Runs before each test of the fixture, so the pattern is drawn anew each time. The size
    // check, 230400 bytes for ten pictures, also catches a failed ffmpeg run, which gives no
    // bytes.
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("ffmpeg");
        HALVANE_REQUIRE_TOOL("ffprobe");
        frames_ = pictures("");
        ASSERT_EQ(frames_.size(), size_t(kEncoderTestWidth * kEncoderTestHeight * 3 / 2 * 10));
    }
    // Ten NV12 pictures of ffmpeg's moving test pattern, through the filter when one is given.
    static Bytes pictures(const std::string& filter, const std::string& size = "160x96")
    {
        // The filter's length is part of the file name, which keeps the plain and the noisy
        // pattern apart: pattern-160x96-0.nv12 and pattern-640x384-21.nv12.
        const std::string path = halvane::test::testHome() + "/pattern-" + size + "-" + std::to_string(filter.size()) + ".nv12";
        // The filter is appended directly to the source description, so it has to bring its own
        // leading comma.
        if (!halvane::test::runQuietly("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + size + ":rate=25" + filter +
                                       " -frames:v 10 -pix_fmt nv12 -f rawvideo " + path))
            return {};
        return halvane::test::readTestFile(path);
    }
    Bytes frames_;
};

// Encodes the pattern in both pixel formats with picture 6 forced as a key frame, then compares
// what ffmpeg decodes with the pictures that went in.
TEST_F(YVTH264EncoderStreams, FfmpegDecodesTheStreamCloseToThePictures)
{
    for (int32_t format : {302, 303}) {
        SCOPED_TRACE(format);
        auto encoder = encoderTestEncoder(format);
        const std::vector<YSmartPtr<YMediaSample>> coded = encoderTestRun(encoder.get(), format, frames_, 10, 6);
        EXPECT_EQ(coded.size(), 10u);
        EXPECT_EQ(encoder->framesInFlight(), 0);
        ASSERT_TRUE(encoder->outputType());
        EXPECT_EQ(encoder->outputType()->format(), kYMediaFormatAVCC);
        EXPECT_EQ(encoder->outputType()->intAttribute(kYMediaAttributeWidth), kEncoderTestWidth);
        // The fourth sample out still has the time of the fourth picture in, 0.12, so the output
        // is in display order.
        EXPECT_EQ(coded[3]->time(), 3 / 25.0);
        const Bytes stream = encoderTestAnnexB(encoder->outputType(), coded);
        ASSERT_FALSE(stream.empty());
        const Bytes decoded = halvane::test::ffmpegDecodeH264(stream);
        ASSERT_EQ(decoded.size(), frames_.size());
        const size_t luma = size_t(kEncoderTestWidth * kEncoderTestHeight);
        // Only the Y plane is compared, but the step is a whole picture: 15360 * 3 / 2 = 23040
        // bytes. With a peak of 255, 30 dB is an RMS error of about 8 levels.
        for (int i = 0; i < 10; ++i)
            EXPECT_GT(halvane::test::planePSNR(decoded.data() + size_t(i) * luma * 3 / 2,
                                               frames_.data() + size_t(i) * luma * 3 / 2, luma),
                      30.0)
                << "picture " << i;
        // The forced key frame is an IDR picture.
        const std::string path = halvane::test::testHome() + "/encoded.264";
        ASSERT_TRUE(halvane::test::writeTestFile(path, stream));
        // The closing # makes the shell ignore anything that follows it on the command line.
        const std::string keys = halvane::test::trimmed(halvane::test::runOnBytes(
            "ffprobe -v error -show_frames -show_entries frame=key_frame -of csv=p=0 " + path + " #", {}));
        // One line a frame: key frames at index 0 and at the forced index 6. The zeros matter too,
        // as they show that the encoder added no key frame of its own.
        EXPECT_EQ(keys, "1\n0\n0\n0\n0\n0\n1\n0\n0\n0");
    }
}

// Encodes the same pictures twice, first without a limit and then with one, and compares the total
// coded size.
TEST_F(YVTH264EncoderStreams, DataRateLimitMakesTheStreamSmaller)
{
    // Grainy pictures cost many bits at the default rate.
    const Bytes grainy = pictures(",noise=alls=20:allf=t", "640x384");
    ASSERT_EQ(grainy.size(), size_t(640 * 384 * 3 / 2 * 10));
    size_t sizes[2] = {};
    for (int limited = 0; limited < 2; ++limited) {
        SCOPED_TRACE(limited);
        auto encoder = encoderTestEncoder(302, 640, 384);
        // Ten pictures at 25 a second last 0.4 seconds, so the limit of 250000 bytes a second
        // amounts to about 100000 bytes for the run.
        if (limited) ASSERT_EQ(encoder->setDataRateLimit(250000), 0);
        for (const auto& sample : encoderTestRun(encoder.get(), 302, grainy, 10, -1, 640, 384))
            sizes[limited] += sample->length();
    }
    EXPECT_GT(sizes[0], 0u);
    EXPECT_LT(sizes[1], sizes[0]);
}

// A dropped picture is not an error: encodeSample still returns 0, no sample appears, and the
// in-flight count goes back to what it was.
TEST_F(YVTH264EncoderStreams, DroppedFramesGiveNothingAndLeaveNothingInFlight)
{
    auto encoder = encoderTestEncoder(302);
    halvane::test::LogCapture log;
    auto first = encoderTestPicture(302, frames_.data(), 0.0);
    // One picture is taken all the way through first, so that the drops below happen after the
    // first output, when each call waits for its own frame.
    ASSERT_EQ(encoder->encodeSample(first.get(), false), 0);
    ASSERT_EQ(encoder->flush(), 0);
    ASSERT_TRUE(encoder->pullSample());
    const int32_t before = encoder->framesInFlight();
    // Dropped as it is handed over, and later on the encoder thread (as rate control skips a
    // picture): the call waits for that frame's return, not for a sample that never comes.
    const struct {
        YVTCompressionSession::Drop where;
        const char* line;
    } drops[] = {{YVTCompressionSession::Drop::AtSubmit, "frame was dropped by encoder"},
                 {YVTCompressionSession::Drop::InCallback, "frame was dropped"}};
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.line);
        // Records from the setup or the previous drop must not satisfy the search below. The
        // message is compared whole, so the longer line cannot pass for the shorter one.
        log.clear();
        encoder->session()->dropNextFrame(drop.where);
        auto dropped = encoderTestPicture(302, frames_.data(), 0.04);
        EXPECT_EQ(encoder->encodeSample(dropped.get(), false), 0);
        EXPECT_EQ(encoder->framesInFlight(), before);
        EXPECT_FALSE(encoder->pullSample());
        const std::vector<halvane::test::LogRecord> records = log.records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const halvane::test::LogRecord& record) {
            return record.tag == "YVTEncoder" && record.message == drop.line;
        }));
    }
    // After the first output every call waits for its frame: encoded, then pulled at once.
    auto next = encoderTestPicture(302, frames_.data(), 0.08);
    EXPECT_EQ(encoder->encodeSample(next.get(), false), 0);
    YSmartPtr<YMediaSample> found = encoder->pullSample();
    ASSERT_TRUE(found);
    // The time 0.08 proves that this is the new picture and not a late result of one dropped at
    // 0.04.
    EXPECT_EQ(found->time(), 0.08);
    // A sample without a pixel buffer is refused.
    auto plain = YMediaSample::sampleWithBytes(nullptr, "abcd", 4, 0, nullptr, 1.0);
    EXPECT_EQ(encoder->encodeSample(plain.get(), false), -1);
    EXPECT_EQ(encoder->framesInFlight(), 0);
}

} // namespace
