/*
 * Encodes a generated tone and lets ffmpeg judge the packets: each gets an ADTS header, the stream
 * is decoded to a wave file, and pitch and level are measured there. The other tests cover the
 * types taken and refused, and the factory entries of the encoder and the decoder. The
 * registration test registers nothing itself, so both classes must be in the shared factory before
 * it runs.
 */
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioEncoder.h"

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using halvane::test::testHome;

// An ADTS header for one raw AAC-LC packet (no CRC).
std::vector<uint8_t> adtsFrame(const YMediaSample* packet, int rateIndex, int channels)
{
    // The ADTS length counts the 7 header bytes too. Its 13 bits are spread over three bytes: a
    // 300-byte packet gives 307, split into 0, 38 and 3.
    const size_t length = packet->length() + 7;
    // The profile field holds the AAC object type less one, so 1 stands for LC. With rate index 3
    // and two channels, the third byte is 0x40 + 0x0C = 0x4C, and the channel count goes into the
    // top bits of the fourth.
    std::vector<uint8_t> frame = {0xFF,
                                  0xF1,
                                  uint8_t((1 << 6) | (rateIndex << 2) | (channels >> 2)),
                                  uint8_t(((channels & 3) << 6) | (length >> 11)),
                                  uint8_t((length >> 3) & 0xFF),
                                  uint8_t(((length & 7) << 5) | 0x1F),
                                  0xFC};
    frame.insert(frame.end(), packet->bytes(), packet->bytes() + packet->length());
    return frame;
}

TEST(YAVCodecAudioEncoder, PacketsDecodeInFfmpegToTheInputTone)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    auto encoder = YMake<YAVCodecAudioEncoder>();
    ASSERT_EQ(encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    EXPECT_STREQ(encoder->name()->UTF8String(), "aac");
    const std::vector<int16_t> tone = halvane::test::sineTone(1000, 48000, 2, 48000, 0.5);
    std::vector<uint8_t> adts;
    std::vector<double> times;
    // Blocks of 10 ms, as a capture gives them.
    for (size_t at = 0; at < tone.size(); at += 960) {
        // 960 values are 480 stereo samples, or 1920 bytes. Halving at turns values into samples a
        // channel, so the second block is timed 2.01.
        auto block = YMediaSample::sampleWithBytes(nullptr, tone.data() + at, 960 * 2, 0, nullptr, 2.0 + double(at / 2) / 48000);
        ASSERT_EQ(encoder->putSample(block.get()), 0);
        // Blocks and codec frames do not line up: the first frame of 1024 samples is full only
        // with the third block, so many pulls give null at once.
        while (auto packet = encoder->pullSample()) {
            EXPECT_TRUE(packet->mediaType()->isEqual(encoder->outputType().get()));
            times.push_back(packet->time());
            // 3 is the ADTS index for 48000 Hz.
            const std::vector<uint8_t> frame = adtsFrame(packet.get(), 3, 2);
            adts.insert(adts.end(), frame.begin(), frame.end());
        }
    }
    // Nothing flushes the encoder, so a tail short of a frame and packets still held back are
    // missing; the bound leaves room for that.
    ASSERT_GT(times.size(), 40u);
    EXPECT_DOUBLE_EQ(times[0], 2.0);
    // Measured from the second packet on, because a negative pts in the first is clamped to 0 and
    // both packets may then share one time.
    EXPECT_NEAR(times[2] - times[1], 1024.0 / 48000, 1e-9);
    const std::string base = testHome() + "/encoded";
    std::ofstream(base + ".aac", std::ios::binary).write(reinterpret_cast<const char*>(adts.data()), std::streamsize(adts.size()));
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f aac -i '" + base + ".aac' '" + base + ".wav'").c_str()), 0);
    const std::vector<int16_t> decoded = halvane::test::waveSamples(halvane::test::fileBytes(base + ".wav"));
    ASSERT_GT(decoded.size(), 2u * 40000);
    const auto measured = halvane::test::measureTone(decoded, 48000, 2, 0, 4096, 24000);
    EXPECT_NEAR(measured.frequency, 1000, 1);
    EXPECT_NEAR(measured.levelDB, halvane::test::sineLevelDB(0.5), 1);
}

TEST(YAVCodecAudioEncoder, TypesItTakesAndGives)
{
    auto encoder = YMake<YAVCodecAudioEncoder>();
    auto withoutRate = YMutableMediaType::audioType(kYMediaFormatPCM);
    withoutRate->setIntAttribute(kYMediaAttributeChannels, 2);
    withoutRate->setIntAttribute(kYMediaAttributeDepthBits, 16);
    // A missing rate, 32-bit samples, and input that is already coded.
    YSmartPtr<YMediaType> refused[] = {withoutRate, YMediaType::pcmType(2, 48000, 32), YMediaType::audioType(kYMediaFormatMP4A)};
    for (const auto& type : refused) EXPECT_EQ(encoder->setInputType(type.get()), -1);
    // No type has been accepted so far, so no codec is open and the samples must be refused.
    EXPECT_EQ(encoder->putSample(YMediaSample::sampleWithBytes(nullptr, "abcd", 4, 0, nullptr, -1).get()), -1);
    EXPECT_EQ(encoder->outputTypes()->objectAtIndexAs<YMediaType>(0)->format(), kYMediaFormatMP4A);
    EXPECT_EQ(encoder->setOutputType(YMediaType::audioType(kYMediaFormatMP4A).get()), 0);
    auto opus = YMutableMediaType::audioType(kYMediaFormatOpus);
    opus->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    EXPECT_EQ(encoder->setOutputType(opus.get()), -1);
    ASSERT_EQ(encoder->setInputType(YMediaType::pcmType(1, 44100, 16).get()), 0);
    EXPECT_EQ(encoder->outputType()->format(), kYMediaFormatMP4A);
    EXPECT_EQ(encoder->outputType()->intAttribute(kYMediaAttributeSampleRate), 44100);
    EXPECT_EQ(encoder->outputType()->intAttribute(kYMediaAttributeChannels), 1);
    // The encoder does not override flush, so this is the answer of its base class.
    EXPECT_EQ(encoder->flush(), -7);
}

TEST(YAVCodecAudioEncoder, RegistersWithTheDecoder)
{
    auto factory = YClassFactory::sharedFactory();
    bool encoder = false, decoder = false;
    // The loop walks the factory's entries by index until create gives null. The cast looks for
    // the class at any place, so the test does not depend on priorities.
    for (int64_t i = 0; auto made = YAudioEncoder::create(factory.get(), i); ++i)
        encoder = encoder || YCast<YAVCodecAudioEncoder>(made.get());
    for (int64_t i = 0; auto made = YAudioDecoder::create(factory.get(), i); ++i)
        decoder = decoder || YCast<YAVCodecAudioDecoder>(made.get());
    EXPECT_TRUE(encoder);
    EXPECT_TRUE(decoder);
}

} // namespace
