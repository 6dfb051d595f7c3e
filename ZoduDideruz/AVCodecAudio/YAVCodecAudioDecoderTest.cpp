/*
 * Feeds the decoder real packets: ffmpeg encodes a 1 kHz tone to a file, ffprobe tells where the
 * packets lie, and they are cut out of the file's bytes and put one at a time. The results are
 * checked for pitch and level, for joining and resetting, and for behaviour after garbage. Tests
 * that use the tools name them first through HALVANE_REQUIRE_TOOL; the test of refused types runs
 * without them.
 */
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::testHome;

// A rate or channel count of 0 leaves that attribute out, which is how the refusal test builds
// incomplete types.
YSmartPtr<YMediaType> codedType(int32_t format, int32_t rate, int32_t channels)
{
    auto type = YMutableMediaType::audioType(format);
    if (rate) type->setIntAttribute(kYMediaAttributeSampleRate, rate);
    if (channels) type->setIntAttribute(kYMediaAttributeChannels, channels);
    return type;
}

// The audio packets of a file made by ffmpeg from a tone, cut where ffprobe says they lie.
std::vector<std::vector<uint8_t>> ffmpegTonePackets(const std::string& file, int rate, const std::string& codec)
{
    const std::string path = testHome() + "/" + file;
    const std::string make = "ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*sin(2*PI*1000*t):c=stereo:d=1:s=" +
                             std::to_string(rate) + "' -c:a " + codec + " '" + path + "'";
    // An empty list stands for a failed tool; the callers' assertions on the number of packets
    // then stop the test.
    if (std::system(make.c_str()) != 0) return {};
    const std::string probe = "ffprobe -v error -select_streams a -show_entries packet=pos,size -of compact=p=0 '" + path + "'";
    FILE* out = popen(probe.c_str(), "r");
    if (!out) return {};
    const std::vector<uint8_t> bytes = halvane::test::fileBytes(path);
    std::vector<std::vector<uint8_t>> packets;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        unsigned long size = 0, pos = 0;
        // ffprobe prints the fields in its own order, size before pos, whatever order was asked
        // for. A line such as size=300|pos=44 gives bytes 44 to 343; lines of another form, or
        // reaching past the end of the file, are skipped.
        if (std::sscanf(line, "size=%lu|pos=%lu", &size, &pos) == 2 && pos + size <= bytes.size())
            packets.emplace_back(bytes.begin() + long(pos), bytes.begin() + long(pos + size));
    }
    pclose(out);
    return packets;
}

// The sample carries no media type, since the decoder goes by the type given to setInputType and
// reads just flags, time and bytes from the sample.
YSmartPtr<YMediaSample> codedPacket(const std::vector<uint8_t>& bytes, double time = -1.0, uint64_t flags = 0)
{
    return YMediaSample::sampleWithBytes(nullptr, bytes.data(), bytes.size(), flags, nullptr, time);
}

// A null sample gives an empty vector, so the result of a pull can be used without a check.
// Copying with memcpy asks no int16_t alignment of the sample's bytes.
std::vector<int16_t> decodedValues(const YMediaSample* sample)
{
    std::vector<int16_t> values(sample ? sample->length() / 2 : 0);
    if (!values.empty()) std::memcpy(values.data(), sample->bytes(), values.size() * 2);
    return values;
}

TEST(YAVCodecAudioDecoder, DecodesTheToneOfFfmpegsPackets)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    HALVANE_REQUIRE_TOOL("ffprobe");
    // The 22050 Hz case covers the low-rate form of MP3, whose frames hold 576 samples a channel
    // instead of 1152.
    struct Case {
        const char* file;
        int32_t format, rate;
        const char* codec;
        const char* name;
    } cases[] = {{"tone.m4a", kYMediaFormatMP4A, 48000, "aac", "aac"},
                 {"tone.mp3", kYMediaFormatMP3, 44100, "libmp3lame", "mp3float"},
                 {"tone22.mp3", kYMediaFormatMP3, 22050, "libmp3lame", "mp3float"}};
    for (const Case& c : cases) {
        const auto packets = ffmpegTonePackets(c.file, c.rate, c.codec);
        ASSERT_GT(packets.size(), 10u) << c.file;
        auto decoder = YMake<YAVCodecAudioDecoder>();
        ASSERT_EQ(decoder->setInputType(codedType(c.format, c.rate, 2).get()), 0) << c.file;
        EXPECT_STREQ(decoder->name()->UTF8String(), c.name);
        std::vector<int16_t> sound;
        for (const auto& packet : packets) {
            ASSERT_EQ(decoder->putSample(codedPacket(packet).get()), 0);
            // The pull may give null while the codec holds back its first output; that adds
            // nothing to the sound and is no failure.
            const std::vector<int16_t> values = decodedValues(decoder->pullSample().get());
            sound.insert(sound.end(), values.begin(), values.end());
        }
        const auto tone = halvane::test::measureTone(sound, c.rate, 2, 1, 4096, size_t(c.rate) / 2);
        EXPECT_NEAR(tone.frequency, 1000, 1) << c.file;
        EXPECT_NEAR(tone.levelDB, halvane::test::sineLevelDB(0.5), 1) << c.file;
    }
}

TEST(YAVCodecAudioDecoder, JoinsOutputUntilPulledAndResetsOnDiscontinuity)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    HALVANE_REQUIRE_TOOL("ffprobe");
    const auto packets = ffmpegTonePackets("tone.m4a", 48000, "aac");
    ASSERT_GT(packets.size(), 12u);
    auto type = codedType(kYMediaFormatMP4A, 48000, 2);
    auto decoder = YMake<YAVCodecAudioDecoder>();
    ASSERT_EQ(decoder->setInputType(type.get()), 0);
    // The times run 0.5, 0.52, 0.54 and so on, so the check below can tell that the first one was
    // kept.
    for (size_t i = 0; i < 10; ++i) ASSERT_EQ(decoder->putSample(codedPacket(packets[i], 0.5 + i * 0.02).get()), 0);
    auto joined = decoder->pullSample();
    ASSERT_NE(joined, nullptr);
    // Each AAC packet gives 1024 samples for two channels of two bytes, so ten give 40960 bytes. A
    // packet without output would show here.
    EXPECT_EQ(joined->length(), 10u * 1024 * 2 * 2);
    EXPECT_EQ(joined->time(), 0.5);
    EXPECT_EQ(decoder->pullSample(), nullptr);

    // Packet 10 after a reset decodes as it does in a decoder that saw nothing before.
    auto fresh = YMake<YAVCodecAudioDecoder>();
    ASSERT_EQ(fresh->setInputType(type.get()), 0);
    ASSERT_EQ(fresh->putSample(codedPacket(packets[10]).get()), 0);
    const std::vector<int16_t> alone = decodedValues(fresh->pullSample().get());
    // This decoder has ten packets behind it; the flag has to wipe that history for the result to
    // equal the fresh decoder's.
    ASSERT_EQ(decoder->putSample(codedPacket(packets[10], -1.0, kYMediaSampleDiscontinuity).get()), 0);
    EXPECT_EQ(decodedValues(decoder->pullSample().get()), alone);
    auto continued = YMake<YAVCodecAudioDecoder>();
    ASSERT_EQ(continued->setInputType(type.get()), 0);
    // The counter-check: the same history without the flag. AAC overlaps each frame with the one
    // before, so packet 10 must now come out differently, or the equality above would prove
    // nothing.
    for (size_t i = 0; i < 10; ++i) continued->putSample(codedPacket(packets[i]).get());
    continued->pullSample();
    ASSERT_EQ(continued->putSample(codedPacket(packets[10]).get()), 0);
    EXPECT_NE(decodedValues(continued->pullSample().get()), alone) << "without the flag the codec keeps its state";
}

TEST(YAVCodecAudioDecoder, DropsGarbagePacketsAndKeepsDecoding)
{
    HALVANE_REQUIRE_TOOL("ffmpeg");
    HALVANE_REQUIRE_TOOL("ffprobe");
    const auto packets = ffmpegTonePackets("tone.mp3", 44100, "libmp3lame");
    ASSERT_GT(packets.size(), 3u);
    for (int32_t format : {kYMediaFormatMP4A, kYMediaFormatMP3}) {
        halvane::test::LogCapture log;
        auto decoder = YMake<YAVCodecAudioDecoder>();
        ASSERT_EQ(decoder->setInputType(codedType(format, 44100, 2).get()), 0);
        const std::vector<uint8_t> garbage = {0x00, 0xFF, 0xF1, 0x13, 0x37, 0x99, 0x42, 0x00, 0x01};
        EXPECT_EQ(decoder->putSample(codedPacket(garbage).get()), 0);
        EXPECT_EQ(decoder->pullSample(), nullptr);
        bool logged = false;
        // rfind with position 0 tests for a prefix, so both "err" and "err2" count: the codec may
        // report the bad packet when it is sent or when a frame is asked for.
        for (const auto& record : log.records()) logged = logged || record.message.rfind("err", 0) == 0;
        EXPECT_TRUE(logged) << format;
    }
    auto decoder = YMake<YAVCodecAudioDecoder>();
    ASSERT_EQ(decoder->setInputType(codedType(kYMediaFormatMP3, 44100, 2).get()), 0);
    decoder->putSample(codedPacket({1, 2, 3}).get());
    for (size_t i = 0; i < 3; ++i) decoder->putSample(codedPacket(packets[i]).get());
    // Some sound is enough. MP3 frames can draw on bits stored in earlier frames, so the first
    // ones after a break need not decode.
    EXPECT_NE(decoder->pullSample(), nullptr);
}

TEST(YAVCodecAudioDecoder, RefusesTypesBeforeTryingACodec)
{
    // In order: no rate, no channels, a coded format without a candidate codec, and plain PCM.
    YSmartPtr<YMediaType> refused[] = {codedType(kYMediaFormatMP4A, 0, 2), codedType(kYMediaFormatMP4A, 48000, 0),
                                       codedType(kYMediaFormatOpus, 48000, 2), YMediaType::pcmType(2, 48000, 16)};
    for (const auto& type : refused) {
        halvane::test::LogCapture log;
        auto decoder = YMake<YAVCodecAudioDecoder>();
        EXPECT_EQ(decoder->setInputType(type.get()), -1);
        // Opening a codec logs a "checking" line, as the end of this test shows, so an empty log
        // means that the refusal came earlier.
        EXPECT_TRUE(log.records().empty()) << "no codec was tried";
        EXPECT_EQ(decoder->putSample(codedPacket({1, 2}).get()), -1);
    }
    auto decoder = YMake<YAVCodecAudioDecoder>();
    halvane::test::LogCapture log;
    ASSERT_EQ(decoder->setInputType(codedType(kYMediaFormatMP4A, 48000, 2).get()), 0);
    EXPECT_TRUE(log.contains("YAVCodecAudioDecoder", 2, "checking aac"));
    EXPECT_TRUE(decoder->outputType()->isEqual(YMediaType::pcmType(2, 48000, 16).get()));
    EXPECT_EQ(decoder->outputTypes()->count(), 1u);
    // Even the decoder's own current type is refused.
    EXPECT_EQ(decoder->setOutputType(decoder->outputType().get()), -1);
}

} // namespace
