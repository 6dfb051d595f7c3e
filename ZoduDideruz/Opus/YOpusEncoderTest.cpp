#include "ZoduDideruz/Opus/YOpusEncoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

YSmartPtr<YMediaSample> opusEncoderInput(size_t bytes, double time = -1.0)
{
    std::vector<uint8_t> pcm(bytes);
    for (size_t i = 0; i < bytes; ++i) pcm[i] = uint8_t(i * 7);
    return YMediaSample::sampleWithBytes(nullptr, pcm.data(), pcm.size(), 0, nullptr, time);
}

YSmartPtr<YOpusEncoder> stereoOpusEncoder()
{
    auto encoder = YMake<YOpusEncoder>();
    EXPECT_EQ(encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    return encoder;
}

std::vector<YSmartPtr<YMediaSample>> opusPackets(YOpusEncoder* encoder)
{
    std::vector<YSmartPtr<YMediaSample>> packets;
    while (YSmartPtr<YMediaSample> packet = encoder->pullSample()) packets.push_back(packet);
    return packets;
}

TEST(YOpusEncoder, TakesOnlyRatesAndChannelsOfOpus)
{
    auto withoutDepth = YMutableMediaType::audioType(kYMediaFormatPCM);
    withoutDepth->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    withoutDepth->setIntAttribute(kYMediaAttributeChannels, 2);
    YSmartPtr<YMediaType> refused[] = {YMediaType::pcmType(2, 44100, 16), YMediaType::pcmType(3, 48000, 16),
                                       YMediaType::pcmType(2, 48000, 32), YMediaType::audioType(kYMediaFormatOpus),
                                       withoutDepth, nullptr};
    for (const auto& type : refused) {
        auto encoder = YMake<YOpusEncoder>();
        EXPECT_EQ(encoder->setInputType(type.get()), -1);
        EXPECT_EQ(encoder->putSample(opusEncoderInput(3840).get()), -1);
    }
    for (int32_t rate : {8000, 12000, 16000, 24000, 48000}) {
        auto encoder = YMake<YOpusEncoder>();
        EXPECT_EQ(encoder->setInputType(YMediaType::pcmType(1, rate, 16).get()), 0) << rate;
        EXPECT_EQ(encoder->outputType()->intAttribute(kYMediaAttributeSampleRate), rate);
    }
}

TEST(YOpusEncoder, CutsInputIntoTwentyMillisecondPackets)
{
    auto encoder = stereoOpusEncoder();
    EXPECT_EQ(encoder->putSample(opusEncoderInput(1000).get()), 0);
    EXPECT_TRUE(opusPackets(encoder.get()).empty());
    EXPECT_EQ(encoder->putSample(opusEncoderInput(3000).get()), 0);
    auto packets = opusPackets(encoder.get());
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(encoder->waitingBytes(), 160u);
    EXPECT_EQ(packets[0]->time(), -1.0);
    EXPECT_TRUE(packets[0]->mediaType()->isEqual(encoder->outputType().get()));

    auto timed = stereoOpusEncoder();
    EXPECT_EQ(timed->putSample(opusEncoderInput(7680, 1.0).get()), 0);
    packets = opusPackets(timed.get());
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_DOUBLE_EQ(packets[0]->time(), 1.0);
    EXPECT_DOUBLE_EQ(packets[1]->time(), 1.02);
    // Waiting bytes start earlier than the sample that completes their frame.
    EXPECT_EQ(timed->putSample(opusEncoderInput(1920, 2.0).get()), 0);
    EXPECT_EQ(timed->putSample(opusEncoderInput(1920, 2.01).get()), 0);
    packets = opusPackets(timed.get());
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_DOUBLE_EQ(packets[0]->time(), 2.0);
}

// Fails the library call whose number is given, to see what a failure leaves.
class FailingOpusEncoder : public YOpusEncoder {
public:
    int failAt = 2;
    int calls = 0;

protected:
    int32_t encodeFrame(const int16_t* pcm, uint8_t* packet, int32_t room) override
    {
        return ++calls == failAt ? -3 : YOpusEncoder::encodeFrame(pcm, packet, room);
    }
};

TEST(YOpusEncoder, FailureKeepsOnlyTheBytesNotEncoded)
{
    auto encoder = YMake<FailingOpusEncoder>();
    ASSERT_EQ(encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    EXPECT_EQ(encoder->putSample(opusEncoderInput(3 * 3840 + 100).get()), -1);
    EXPECT_EQ(opusPackets(encoder.get()).size(), 1u) << "the packet made before the failure stays";
    EXPECT_EQ(encoder->waitingBytes(), 2u * 3840 + 100);
    EXPECT_EQ(encoder->putSample(opusEncoderInput(0).get()), 0);
    EXPECT_EQ(opusPackets(encoder.get()).size(), 2u) << "nothing is encoded twice";
    EXPECT_EQ(encoder->waitingBytes(), 100u);
}

TEST(YOpusEncoder, TypesNamesAndTuning)
{
    auto encoder = YMake<YOpusEncoder>();
    EXPECT_EQ(encoder->name(), nullptr);
    EXPECT_EQ(encoder->flush(), -7);
    auto bare = encoder->outputTypes();
    ASSERT_EQ(bare->count(), 1u);
    EXPECT_EQ(bare->objectAtIndexAs<YMediaType>(0)->format(), kYMediaFormatOpus);
    EXPECT_EQ(encoder->setComplexity(5), -1) << "no encoder yet";
    EXPECT_EQ(encoder->setBitrate(64000), -1);
    EXPECT_EQ(encoder->setApplication(2048), -1);
    ASSERT_EQ(encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    EXPECT_EQ(encoder->setComplexity(5), 0);
    EXPECT_EQ(encoder->setComplexity(11), -1);
    EXPECT_EQ(encoder->setBitrate(64000), 0);
    EXPECT_EQ(encoder->setBitrate(-5), -1);
    EXPECT_EQ(encoder->setOutputType(YMediaType::audioType(kYMediaFormatOpus).get()), 0);
    EXPECT_EQ(encoder->setOutputType(YMediaType::pcmType(2, 48000, 16).get()), -1);
    EXPECT_EQ(encoder->outputType()->intAttribute(kYMediaAttributeChannels), 2);
}

TEST(YOpusEncoder, RegistersUnderTheAudioEncoderName)
{
    bool found = false;
    for (int64_t index = 0; auto encoder = YAudioEncoder::create(YClassFactory::sharedFactory().get(), index); ++index)
        found = found || YCast<YOpusEncoder>(encoder.get()) != nullptr;
    EXPECT_TRUE(found);
}

} // namespace
