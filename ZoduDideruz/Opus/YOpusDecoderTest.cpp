/*
 * Checks the decoder against the reference tools and against packets from the project's own
 * encoder. The first test decodes an opusenc file packet by packet and compares the result with
 * opusdec's output. The others cover the single waiting sample, refused packets and refused types.
 * Each putSample needs an accepted input type before it, and a result has to be pulled before the
 * next packet if it is to be kept.
 */
#include "ZoduDideruz/Opus/YOpusDecoder.h"

#include "ZoduDideruz/Opus/YOpusEncoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

YSmartPtr<YMediaType> opusType(int32_t rate, int32_t channels)
{
    auto type = YMutableMediaType::audioType(kYMediaFormatOpus);
    type->setIntAttribute(kYMediaAttributeSampleRate, rate);
    type->setIntAttribute(kYMediaAttributeChannels, channels);
    return type;
}

// The packets of an Ogg stream, joined across pages by their lacing values.
std::vector<std::vector<uint8_t>> oggPackets(const std::vector<uint8_t>& ogg)
{
    // current lives outside the page loop because a packet may begin on one page and end on a
    // later one.
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> current;
    size_t at = 0;
    // An Ogg page header has 27 fixed bytes, the last of which counts the lacing values that
    // follow; the packet data comes after those.
    while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
        const size_t segments = ogg[at + 26];
        size_t body = at + 27 + segments;
        // body starts behind the lacing table, so while it is within the file the table can be
        // read as well.
        for (size_t s = 0; s < segments && body <= ogg.size(); ++s) {
            const size_t lace = ogg[at + 27 + s];
            // A page cut short ends the walk with the packets completed so far.
            if (body + lace > ogg.size()) return packets;
            current.insert(current.end(), ogg.begin() + std::ptrdiff_t(body), ogg.begin() + std::ptrdiff_t(body + lace));
            body += lace;
            // A value of 255 means that the packet goes on. A packet of 600 bytes is laced 255,
            // 255, 90, and one of 510 bytes is 255, 255, 0.
            if (lace < 255) packets.push_back(std::move(current)), current.clear();
        }
        at = body;
    }
    return packets;
}

bool opusRunInTestHome(const std::string& command)
{
    return std::system(("cd '" + halvane::test::testHome() + "' && " + command).c_str()) == 0;
}

TEST(YOpusDecoder, DecodesLikeOpusdec)
{
    HALVANE_REQUIRE_TOOL("sox");
    HALVANE_REQUIRE_TOOL("opusenc");
    HALVANE_REQUIRE_TOOL("opusdec");
    ASSERT_TRUE(opusRunInTestHome("sox -n -r 48000 -c 2 -b 16 tone.wav synth 1 sine 1000 vol 0.5"));
    ASSERT_TRUE(opusRunInTestHome("opusenc --quiet tone.wav tone.opus"));
    // Without dither the reference has no random noise added, which would count as decoding error
    // below.
    ASSERT_TRUE(opusRunInTestHome("opusdec --quiet --rate 48000 --no-dither tone.opus reference.wav 2>/dev/null"));
    const auto packets = oggPackets(halvane::test::fileBytes(halvane::test::testHome() + "/tone.opus"));
    // One second in packets of 20 ms is about 50, plus two header packets.
    ASSERT_GT(packets.size(), 40u);
    ASSERT_EQ(std::memcmp(packets[0].data(), "OpusHead", 8), 0);
    // The pre-skip is little-endian in bytes 10 and 11 of the head: 0x38, 0x01 would be 312
    // samples per channel.
    const size_t preSkip = size_t(packets[0][10] | packets[0][11] << 8);

    auto decoder = YMake<YOpusDecoder>();
    ASSERT_EQ(decoder->setInputType(opusType(48000, 2).get()), 0);
    std::vector<int16_t> decoded;
    // Packets 0 and 1 are the head and the tags and hold no audio.
    for (size_t i = 2; i < packets.size(); ++i) {
        auto packet = YMediaSample::sampleWithBytes(nullptr, packets[i].data(), packets[i].size(), 0, nullptr, -1.0);
        ASSERT_EQ(decoder->putSample(packet.get()), 0) << i;
        auto pcm = decoder->pullSample();
        const auto* values = reinterpret_cast<const int16_t*>(pcm->bytes());
        decoded.insert(decoded.end(), values, values + pcm->length() / 2);
    }
    // opusdec leaves out the pre-skip, so it is cut here as well, two values for each stereo
    // sample. Otherwise the two signals would not line up.
    decoded.erase(decoded.begin(), decoded.begin() + std::ptrdiff_t(preSkip * 2));
    const std::vector<int16_t> reference = halvane::test::waveSamples(halvane::test::fileBytes(halvane::test::testHome() + "/reference.wav"));
    ASSERT_GT(reference.size(), 2u * 40000);
    const size_t common = std::min(reference.size(), decoded.size());
    // The decoded signal may be at most one stereo sample shorter than the reference.
    EXPECT_GE(common, reference.size() - 2);
    double error = 0, power = 0;
    for (size_t i = 0; i < common; ++i) {
        error += std::pow(double(decoded[i]) - reference[i], 2);
        power += std::pow(double(reference[i]), 2);
    }
    // The RMS error must stay under 1% of the reference's RMS level, about 40 dB below it.
    EXPECT_LT(std::sqrt(error / power), 0.01);
}

TEST(YOpusDecoder, KeepsTheLastGoodPacketOnly)
{
    auto encoder = YMake<YOpusEncoder>();
    ASSERT_EQ(encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    // 1920 samples per channel are 40 ms at 48 kHz, enough for the two packets pulled below.
    // Dividing i by 2 gives both channels the same value.
    std::vector<int16_t> tone(2 * 1920);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i / 2) * 0.13));
    ASSERT_EQ(encoder->putSample(YMediaSample::sampleWithBytes(nullptr, tone.data(), tone.size() * 2, 0, nullptr, -1).get()), 0);
    auto first = encoder->pullSample(), second = encoder->pullSample();
    ASSERT_TRUE(first && second);

    auto decoder = YMake<YOpusDecoder>();
    ASSERT_EQ(decoder->setInputType(opusType(48000, 2).get()), 0);
    auto timed = [](YMediaSample* packet, double time) {
        return YMediaSample::sampleWithBytes(nullptr, packet->bytes(), packet->length(), 0, nullptr, time);
    };
    // The first result is not pulled, so the second replaces it. The separate times show which one
    // is left.
    EXPECT_EQ(decoder->putSample(timed(first.get(), 3.0).get()), 0);
    EXPECT_EQ(decoder->putSample(timed(second.get(), 3.02).get()), 0);
    // A packet that is not Opus: refused, and the decoded one still waits.
    const uint8_t corrupt[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(decoder->putSample(YMediaSample::sampleWithBytes(nullptr, corrupt, sizeof corrupt, 0, nullptr, 9.0).get()), -1);
    EXPECT_EQ(decoder->putSample(YMediaSample::sampleWithBytes(nullptr, nullptr, 0, 0, nullptr, 9.0).get()), -1);
    auto pcm = decoder->pullSample();
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(pcm->time(), 3.02);
    EXPECT_EQ(pcm->length(), 3840u);
    EXPECT_EQ(pcm->flags() & 0x8, 0x8u);
    EXPECT_TRUE(pcm->mediaType()->isEqual(YMediaType::pcmType(2, 48000, 16).get()));
    // The pull above emptied the slot.
    EXPECT_EQ(decoder->pullSample(), nullptr);
}

TEST(YOpusDecoder, TypesAndNames)
{
    auto decoder = YMake<YOpusDecoder>();
    EXPECT_EQ(decoder->outputTypes()->objectAtIndexAs<YMediaType>(0)->format(), kYMediaFormatPCM);
    EXPECT_EQ(decoder->putSample(nullptr), -1);
    // One reason for refusal each: a rate Opus lacks, too many channels, a format that is not
    // Opus, and Opus without rate or channels.
    YSmartPtr<YMediaType> refused[] = {opusType(44100, 2), opusType(48000, 3), YMediaType::pcmType(2, 48000, 16),
                                       YMediaType::audioType(kYMediaFormatOpus)};
    for (const auto& type : refused) EXPECT_EQ(decoder->setInputType(type.get()), -1);
    EXPECT_EQ(decoder->outputType(), nullptr);
    ASSERT_EQ(decoder->setInputType(opusType(16000, 1).get()), 0);
    EXPECT_TRUE(decoder->outputType()->isEqual(YMediaType::pcmType(1, 16000, 16).get()));
    // Even the type already in use cannot be set, because the output follows from the input alone.
    EXPECT_EQ(decoder->setOutputType(decoder->outputType().get()), -7);
    EXPECT_EQ(decoder->flush(), -7);
    EXPECT_STREQ(decoder->name()->UTF8String(), "opus");
}

} // namespace
