/*
 * Tests the defaults and shared logic of the abstract media classes through small back ends that
 * implement little more than they must. The stubs refuse input, return null or give fixed lists,
 * so the results checked come from the base classes: lookup through the class factory, interface
 * casts, default answers, and the picking of devices and types from a list. The encoder's level
 * table and the audio and video filters are tested directly, with no stub. Each test makes its own
 * objects and needs nothing from the others.
 */
#include "ZoduDideruz/Media/YMediaTransform.h"

#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/YAudioDecoder.h"
#include "ZoduDideruz/Media/YAudioDevice.h"
#include "ZoduDideruz/Media/YAudioDevices.h"
#include "ZoduDideruz/Media/YAudioEncoder.h"
#include "ZoduDideruz/Media/YAudioFilter.h"
#include "ZoduDideruz/Media/YAudioIn.h"
#include "ZoduDideruz/Media/YAudioOut.h"
#include "ZoduDideruz/Media/YMediaDemuxer.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"
#include "ZoduDideruz/Media/YVideoEncoder.h"
#include "ZoduDideruz/Media/YVideoFilter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

namespace {

// The least a back end must add to each abstract base.
template <class Base> class Minimal : public Base {
public:
    // These six operations are those of the two transform interfaces; with them overridden, a
    // class derived from a codec base can be instantiated.
    YResult setInputType(YMediaType*) override { return kYResultFail; }
    YResult putSample(YMediaSample*) override { return kYResultFail; }
    YSmartPtr<YMediaSample> pullSample() override { return nullptr; }
    YSmartPtr<YArray> outputTypes() override { return nullptr; }
    YSmartPtr<YMediaType> outputType() override { return nullptr; }
    YResult setOutputType(YMediaType*) override { return kYResultFail; }
};

// Overrides isSoftware, while DecoderB leaves it to the base, so the factory test can tell the two
// apart by behaviour as well as by class name.
class DecoderA : public Minimal<YVideoDecoder> {
    Y_DECLARE_CLASS_NAME()
public:
    // Answers for its own name first and hands other names to YVideoDecoder, so casts to the bases
    // and interfaces still work.
    void* cast(YClassName name) const override { return name == kClassName ? this->self() : YVideoDecoder::cast(name); }
    bool isSoftware() const override { return true; }
};
class DecoderB : public Minimal<YVideoDecoder> {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? this->self() : YVideoDecoder::cast(name); }
};
const YClassName DecoderA::kClassName = "TestDecoderA";
const YClassName DecoderB::kClassName = "TestDecoderB";

// Takes its two directions as arguments and leaves name, uid, description and the default-device
// calls to YAudioDevice.
class Device : public YAudioDevice {
public:
    Device(bool input, bool output) : input_(input), output_(output) {}
    bool hasInput() const override { return input_; }
    bool hasOutput() const override { return output_; }
    YSmartPtr<YArray> inputTypes() const override { return nullptr; }

private:
    bool input_, output_;
};

class Devices : public YAudioDevices {
public:
    YSmartPtr<YArray> devices() const override
    {
        return YArray::arrayWithObjects({first.get(), second.get(), third.get()});
    }
    // The first device goes both ways, the second has output alone and the third input alone.
    // Inputs should therefore be first and third, outputs first and second.
    YSmartPtr<Device> first = YMake<Device>(true, true), second = YMake<Device>(false, true),
                      third = YMake<Device>(true, false);
};

// Leaves the device, the volume and the supported types to YAudioOut, whose answers are what the
// test checks.
class Out : public YAudioOut {
public:
    YResult setInputType(YMediaType*) override { return kYResultOK; }
    YResult putSample(YMediaSample*) override { return kYResultOK; }
    YResult isReady() const override { return kYResultFail; }
    double bufferedDuration() const override { return 0; }
    int32_t state() const override { return kStateStop; }
    YResult setState(int32_t) override { return kYResultOK; }
};

// Lists two audio types, so the audio answer shows that the earlier one, MP4A, wins over Opus.
class Demuxer : public YMediaDemuxer {
public:
    YSmartPtr<YArray> mediaTypes() const override
    {
        return YArray::arrayWithObjects({YMediaType::videoType(kYMediaFormatH264).get(),
                                         YMediaType::audioType(kYMediaFormatMP4A).get(),
                                         YMediaType::audioType(kYMediaFormatOpus).get()});
    }
};

} // namespace

TEST(YMediaFactory, BackEndsAreFoundByAbstractNameAndIndex)
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    // Both are registered under the same abstract name with the same last argument, and the index
    // then follows the order of registration: 0 gives DecoderA, 1 gives DecoderB.
    factory->registerImplementation(DecoderA::kClassName, YVideoDecoder::kClassName,
                                    []() -> YObject* { return new DecoderA(); }, 1);
    factory->registerImplementation(DecoderB::kClassName, YVideoDecoder::kClassName,
                                    []() -> YObject* { return new DecoderB(); }, 1);
    YSmartPtr<YVideoDecoder> first = YVideoDecoder::create(factory.get(), 0);
    YSmartPtr<YVideoDecoder> second = YVideoDecoder::create(factory.get(), 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->className(), DecoderA::kClassName);
    EXPECT_EQ(second->className(), DecoderB::kClassName);
    EXPECT_TRUE(first->isSoftware());
    EXPECT_FALSE(second->isSoftware());
    // An index past the end or below zero, an abstract name with nothing registered and a null
    // factory all give null.
    EXPECT_FALSE(YVideoDecoder::create(factory.get(), 2));
    EXPECT_FALSE(YVideoDecoder::create(factory.get(), -1));
    EXPECT_FALSE(YAudioDecoder::create(factory.get(), 0));
    EXPECT_FALSE(YVideoDecoder::create(nullptr, 0));
}

TEST(YMediaTransform, TheBasesAnswerTheirDefaults)
{
    YSmartPtr<DecoderB> decoder = YMake<DecoderB>();
    // -7 is kYResultNotImplemented, which comes from YMediaTransform itself, since the stub does
    // not override flush.
    EXPECT_EQ(decoder->flush(), -7);
    EXPECT_FALSE(decoder->name());
    // The two interfaces and the transform are different bases of one object, and a cast must
    // reach each of them; an interface the decoder does not implement gives null.
    EXPECT_TRUE(YCastPtr<MMediaDest>(decoder.get()));
    EXPECT_TRUE(YCastPtr<MMediaSourcePull>(decoder.get()));
    EXPECT_TRUE(YCastPtr<YMediaTransform>(decoder.get()));
    EXPECT_FALSE(decoder->cast(MHardwareCodecParams::kClassName));

    YSmartPtr<Out> out = YMake<Out>();
    EXPECT_EQ(out->setDevice(nullptr), -7);
    EXPECT_FALSE(out->device());
    EXPECT_EQ(out->volume(), -1.0f);
    EXPECT_EQ(out->setVolume(0.5f), -1);
    YSmartPtr<YArray> supported = out->supportedTypes();
    ASSERT_EQ(supported->count(), 1u);
    YMediaType* type = YCastPtr<YMediaType>(supported->objectAtIndex(0));
    ASSERT_TRUE(type);
    EXPECT_TRUE(type->isEqual(YMediaType::pcmType(2, 44100, 16).get()));
    // The three are channels, sample rate and depth, the ones pcmType sets.
    EXPECT_EQ(type->attributes()->count(), 3);

    YSmartPtr<Device> device = YMake<Device>(true, false);
    EXPECT_STREQ(device->name()->UTF8String(), "YAudioDevice");
    EXPECT_FALSE(device->uid());
    EXPECT_EQ(device->makeDefaultInput(), -7);
    EXPECT_EQ(device->makeDefaultOutput(), -7);
    EXPECT_STREQ(device->description()->UTF8String(), "YAudioDevice: name: YAudioDevice");
}

TEST(YAudioDevices, InputAndOutputKeepTheOrderOfDevices)
{
    YSmartPtr<Devices> devices = YMake<Devices>();
    YSmartPtr<YArray> inputs = devices->inputDevices();
    ASSERT_EQ(inputs->count(), 2u);
    EXPECT_EQ(inputs->objectAtIndex(0), devices->first.get());
    EXPECT_EQ(inputs->objectAtIndex(1), devices->third.get());
    YSmartPtr<YArray> outputs = devices->outputDevices();
    ASSERT_EQ(outputs->count(), 2u);
    EXPECT_EQ(outputs->objectAtIndex(1), devices->second.get());
    // The stub names no default devices, and the base then reports none instead of falling back to
    // the first in the list.
    EXPECT_FALSE(devices->defaultInputDevice());
    EXPECT_FALSE(devices->defaultOutputDevice());

    // A source that overrides nothing: its device list is null, and the filtered list is then null
    // too, not an empty array.
    class NoDevices : public YAudioDevices {};
    YSmartPtr<YAudioDevices> none = YMake<NoDevices>();
    EXPECT_FALSE(none->devices());
    EXPECT_FALSE(none->inputDevices());
    EXPECT_FALSE(YAudioDevices::create(YMake<YClassFactory>().get(), 0));
    EXPECT_FALSE(YAudioIn::create(YMake<YClassFactory>().get(), 0));
}

TEST(YVideoEncoder, LargestPictureOfEachLevel)
{
    struct Case {
        int32_t level;
        int64_t width, height;
    };
    // Neighbouring levels can share a size, as 40 to 42 do. The levels 33, 0 and -1 have no size
    // of their own and give 0 by 0.
    for (Case c : {Case{13, 352, 288}, Case{30, 720, 576}, Case{31, 1280, 720}, Case{32, 1280, 1024},
                   Case{40, 1920, 1080}, Case{41, 1920, 1080}, Case{42, 1920, 1080}, Case{50, 3680, 1536},
                   Case{51, 4096, 2304}, Case{52, 4096, 2304}, Case{33, 0, 0}, Case{0, 0, 0}, Case{-1, 0, 0}})
        EXPECT_EQ(YVideoEncoder::maxSizeForLevel(c.level), YMakeIntSize(c.width, c.height)) << c.level;
}

TEST(YAudioFilter, TakesPCMWithRateChannelsAndBlockSize)
{
    YSmartPtr<YAudioFilter> filter = YMake<YAudioFilter>();
    // A type from pcmType lacks the block size, so it is added on a mutable copy. 3840 bytes are
    // 960 frames of two 16-bit channels, or 20 ms at 48000 Hz.
    YSmartPtr<YMutableMediaType> input = YCast<YMutableMediaType>(YMediaType::pcmType(2, 48000, 16)->mutableCopy().get());
    input->setIntAttribute(kYMediaAttributeSize, 3840);
    YSmartPtr<YMediaType> output = filter->setInputType(input.get());
    ASSERT_TRUE(output);
    EXPECT_EQ(output->intAttribute(kYMediaAttributeSampleRate), 48000);
    EXPECT_EQ(output->intAttribute(kYMediaAttributeChannels), 2);
    EXPECT_EQ(output->intAttribute(kYMediaAttributeSize), 3840);
    YSmartPtr<YMutableMediaSample> sample = filter->outputSample();
    ASSERT_TRUE(sample);
    // The output sample is already sized to one block, before any data has come in.
    EXPECT_EQ(sample->length(), 3840u);
    EXPECT_EQ(filter->channels(), 2);
    EXPECT_EQ(filter->blockSize(), 3840);

    // Without attribute 15, or not PCM: null, and the previous output sample stays.
    EXPECT_FALSE(filter->setInputType(YMediaType::pcmType(2, 48000, 16).get()));
    EXPECT_FALSE(filter->setInputType(YMediaType::audioType(kYMediaFormatOpus).get()));
    EXPECT_FALSE(filter->setInputType(nullptr));
    // Compares addresses: a refused type must leave the very same sample object in place, not an
    // equal new one.
    EXPECT_EQ(filter->outputSample().get(), sample.get());
}

TEST(YVideoFilter, TakesOnlyRGB565LittleEndian)
{
    YSmartPtr<YVideoFilter> filter = YMake<YVideoFilter>();
    YSmartPtr<YMutableMediaType> input = YMutableMediaType::videoType(kYMediaFormatRGB565LE);
    input->setIntAttribute(kYMediaAttributeWidth, 64);
    input->setIntAttribute(kYMediaAttributeHeight, 32);
    YSmartPtr<YMediaType> output = filter->setInputType(input.get());
    ASSERT_TRUE(output);
    // Two bytes a pixel: 64 * 32 * 2 = 4096, which is also the length of the output sample below.
    EXPECT_EQ(output->frameSize(), 64 * 32 * 2);
    YSmartPtr<YMutableMediaSample> sample = filter->outputSample();
    EXPECT_EQ(sample->length(), 4096u);
    // Each refused type has a width and a height, so a missing size cannot be the reason for the
    // refusal.
    for (int32_t other : {kYMediaFormatRGB565BE, kYMediaFormatARGB, kYMediaFormatYV12}) {
        YSmartPtr<YMutableMediaType> refused = YMutableMediaType::videoType(other);
        refused->setIntAttribute(kYMediaAttributeWidth, 8);
        refused->setIntAttribute(kYMediaAttributeHeight, 8);
        EXPECT_FALSE(filter->setInputType(refused.get())) << other;
    }
    // The accepted format code under the audio kind must be refused too.
    EXPECT_FALSE(filter->setInputType(YMediaType::audioType(kYMediaFormatRGB565LE).get()));
    EXPECT_EQ(filter->outputSample().get(), sample.get());
}

TEST(YMediaDemuxer, FirstTypeOfEachKind)
{
    YSmartPtr<Demuxer> demuxer = YMake<Demuxer>();
    EXPECT_EQ(demuxer->audioType()->format(), kYMediaFormatMP4A);
    EXPECT_EQ(demuxer->videoType()->format(), kYMediaFormatH264);
}
