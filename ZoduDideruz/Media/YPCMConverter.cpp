/*
 * Converts PCM samples to 16 or 32-bit stereo at the same or another of three sample rates. The
 * input type has to be set first, because the output types on offer are derived from it, and
 * setOutputType accepts only one of those and fixes which steps convert() will run. The steps are
 * the cut to two channels, the resampling and the depth change, each writing into a buffer from
 * one shared pool. The resampler and the expected times carry over from one sample to the next, so
 * samples should arrive in order.
 */
#include "ZoduDideruz/Media/YPCMConverter.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kYPCMConverterTag = "PCMConverter";
constexpr double kYPCMConverterRipple = 0.01;
constexpr double kYPCMConverterTransition = 800.0;

// The output rate is the input rate * up / down: 44100 * 160 / 147 = 48000.
struct PCMConverterFactors {
    int64_t inputRate, outputRate, up, down;
};

// Has to cover the same pairs as pcmConverterAlternatives. A pair offered there but absent here
// would leave chooseFilter with factors of 1 and 1, and so with the wrong speed.
constexpr PCMConverterFactors kYPCMConverterFactors[] = {
    {44100, 48000, 160, 147}, {44100, 96000, 320, 147}, {48000, 44100, 147, 160},
    {48000, 96000, 2, 1},     {96000, 44100, 147, 320}, {96000, 48000, 1, 2},
};

// The other rates an input rate can be taken to, in the order offered.
bool pcmConverterAlternatives(int64_t rate, int64_t (&rates)[2])
{
    switch (rate) {
    case 44100: rates[0] = 48000, rates[1] = 96000; return true;
    case 48000: rates[0] = 44100, rates[1] = 96000; return true;
    case 96000: rates[0] = 44100, rates[1] = 48000; return true;
    default: return false;
    }
}

YSmartPtr<YMediaSampleBufferPooled> pcmConverterBuffer(YMediaSampleBufferPool* pool, uint64_t length)
{
    // Null means either that the pool gave no buffer or that it could not take the length; callers
    // treat both as a failed conversion.
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool->takeBuffer();
    if (!buffer || buffer->setLength(length) != kYResultOK) return nullptr;
    return buffer;
}

} // namespace

const YClassName YPCMConverter::kClassName = "YPCMConverter";

YPCMConverter::YPCMConverter() : pool_(YMake<YMediaSampleBufferPool>()) {}

YPCMConverter::~YPCMConverter() = default;

void* YPCMConverter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YPCMConverter::setInputType(YMediaType* type)
{
    // The null check must come first, since the rest calls into the type. The presence checks keep
    // a missing attribute apart from a stored number. Mono is refused because downmix() copies two
    // channels from each frame.
    const bool accepted = type && type->format() == kYMediaFormatPCM && type->hasAttribute(kYMediaAttributeChannels) &&
                          type->hasAttribute(kYMediaAttributeSampleRate) &&
                          type->hasAttribute(kYMediaAttributeDepthBits) &&
                          (type->longAttribute(kYMediaAttributeDepthBits) == 16 ||
                           type->longAttribute(kYMediaAttributeDepthBits) == 32) &&
                          type->longAttribute(kYMediaAttributeChannels) >= 2;
    if (!accepted) {
        YLog(kYPCMConverterTag, this, kYLogLevelDebug, "unsupported type:%s", YDescriptionText(type).c_str());
        return kYResultFail;
    }
    inputType_ = type;
    inputRate_ = type->longAttribute(kYMediaAttributeSampleRate);
    inputChannels_ = type->longAttribute(kYMediaAttributeChannels);
    inputDepth_ = type->longAttribute(kYMediaAttributeDepthBits);
    return kYResultOK;
}

YSmartPtr<YArray> YPCMConverter::outputTypes() const
{
    if (!inputType_) return nullptr;
    const int32_t depth = int32_t(inputDepth_);
    const int32_t other = depth == 32 ? 16 : 32;
    const int32_t rate = int32_t(inputRate_);
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    // The unchanged rate and depth are offered only when channels have to go; for stereo input
    // that would be no conversion at all.
    if (inputChannels_ > 2) types->addObject(YMediaType::pcmType(2, rate, depth).get());
    types->addObject(YMediaType::pcmType(2, rate, other).get());
    int64_t alternatives[2] = {0, 0};
    // An unknown rate still leaves the channel and depth changes on offer. For 44100 Hz stereo at
    // 16 bits the full list has five types: 32 bits at 44100, then both depths at 48000 and at
    // 96000.
    if (!pcmConverterAlternatives(inputRate_, alternatives)) {
        YLog(kYPCMConverterTag, this, kYLogLevelDebug, "input sample rate [%d] is not supported.", rate);
        return types;
    }
    for (int64_t alternative : alternatives) {
        types->addObject(YMediaType::pcmType(2, int32_t(alternative), depth).get());
        types->addObject(YMediaType::pcmType(2, int32_t(alternative), other).get());
    }
    return types;
}

YResult YPCMConverter::setOutputType(YMediaType* type)
{
    YSmartPtr<YArray> offered = outputTypes();
    if (!type || !offered || type->longAttribute(kYMediaAttributeChannels) != 2) return kYResultFail;
    bool found = false;
    // The match is by full equality, so a type with an additional attribute is refused even when
    // its rate, channels and depth are on offer.
    for (uint64_t i = 0; i < offered->count() && !found; ++i) found = offered->objectAtIndex(i)->isEqual(type);
    if (!found) return kYResultFail;
    outputType_ = type;
    outputRate_ = type->longAttribute(kYMediaAttributeSampleRate);
    outputDepth_ = type->intAttribute(kYMediaAttributeDepthBits);
    downmix_ = inputChannels_ != 2;
    resample_ = inputRate_ != outputRate_;
    chooseFilter();
    return kYResultOK;
}

void YPCMConverter::chooseFilter()
{
    up_ = down_ = 1;
    filterType_ = 0;
    if (!resample_) return;
    // The factors stay 1 and 1 unless a row matches both rates.
    for (const PCMConverterFactors& factors : kYPCMConverterFactors) {
        if (factors.inputRate == inputRate_ && factors.outputRate == outputRate_) up_ = factors.up, down_ = factors.down;
    }
    // Only a conversion to a lower rate gets type 6, the low-pass, since frequencies above half
    // the new rate would otherwise fold back into the sound.
    filterType_ = outputRate_ < inputRate_ ? 6 : 0;
    // The resampler works at the input depth because the depth change comes after it in convert().
    resampler_.configure(up_, down_, filterType_ == 6, inputRate_, outputRate_, int32_t(inputDepth_));
    if (filterType_ != 6) return;
    // The low-pass runs at the upsampled rate, where its transition band is narrowest.
    const double rate = double(inputRate_ * up_);
    // From here on the values serve only the log; the resampler already has its filter. For 48000
    // to 44100 the rate is 48000 * 147 = 7056000 and the width about 0.000712.
    const double attenuation = YPCMResampler::attenuationOfRipple(kYPCMConverterRipple);
    const double width = 2.0 * M_PI * kYPCMConverterTransition / rate;
    YLog(kYPCMConverterTag, this, kYLogLevelDebug, "sr %d, tw %f, ripple %f, tw %f, A %f, M %f, beta %f.", int(rate),
         kYPCMConverterTransition, kYPCMConverterRipple, width, attenuation, double(resampler_.tapCount() - 1),
         YPCMResampler::kaiserBeta(attenuation));
    YLog(kYPCMConverterTag, this, kYLogLevelDebug, "filter weight count %d.", int(resampler_.tapCount()));
}

// Nothing is mixed: the first two channels of each frame are copied and the others dropped.
YSmartPtr<YMediaSampleBufferPooled> YPCMConverter::downmix(const uint8_t* bytes, uint64_t length)
{
    const uint64_t sampleBytes = uint64_t(inputDepth_ / 8);
    const uint64_t inFrame = sampleBytes * uint64_t(inputChannels_);
    // The division drops an incomplete frame at the end. Six channels at 16 bits take 12 bytes a
    // frame, so 1200 bytes give 100 frames and 400 bytes of output.
    const uint64_t frames = length / inFrame;
    YSmartPtr<YMediaSampleBufferPooled> buffer = pcmConverterBuffer(pool_.get(), frames * sampleBytes * 2);
    if (!buffer) return nullptr;
    uint8_t* to = buffer->mutableBytes();
    for (uint64_t i = 0; i < frames; ++i) std::memcpy(to + i * sampleBytes * 2, bytes + i * inFrame, sampleBytes * 2);
    return buffer;
}

YSmartPtr<YMediaSampleBufferPooled> YPCMConverter::resample(const uint8_t* bytes, uint64_t length,
                                                            YMediaSample* sample, double& time)
{
    // The data is stereo by now, either from the start or through downmix(), hence the fixed 2.
    const uint64_t frames = length / uint64_t(inputDepth_ / 8 * 2);
    const bool timed = (sample->flags() & kYMediaSampleTimedMask) != 0;
    const double sampleTime = sample->time();
    // A sample continues the last one when it starts where that one ended, within 1e-7 seconds;
    // -1.0 stands for no expectation. After a gap, or without a time, the resampler is reset so
    // that old input does not run into the new sound.
    const bool continuous =
        expectedInputTime_ != -1.0 && timed && std::fabs(expectedInputTime_ - sampleTime) < 1e-7;
    if (!continuous) resampler_.reset();
    resampler_.appendInput(bytes, frames);
    // The count is read once, after the input is added, so the buffer's length and the frames
    // produced agree.
    const uint64_t outputs = resampler_.readyFrames();
    YSmartPtr<YMediaSampleBufferPooled> buffer = pcmConverterBuffer(pool_.get(), outputs * uint64_t(inputDepth_ / 8 * 2));
    if (!buffer) return nullptr;
    resampler_.produce(buffer->mutableBytes(), outputs);
    time = -1.0;
    if (timed) {
        // In a continuous run the output time counts the frames actually produced, which need not
        // match the input's duration. If 480 frames at 48000 Hz starting at 1.0 yield 430 frames
        // at 44100, the next input is expected at 1.01 but the next output starts at about
        // 1.00975.
        time = continuous ? nextOutputTime_ : sampleTime;
        nextOutputTime_ = time + double(outputs) / double(outputRate_);
        expectedInputTime_ = sampleTime + double(frames) / double(inputRate_);
    }
    return buffer;
}

YSmartPtr<YMediaSampleBufferPooled> YPCMConverter::changeDepth(const uint8_t* bytes, uint64_t length)
{
    const bool widen = inputDepth_ == 16;
    // Counts single samples, not frames, as the channels need no separate handling here.
    const uint64_t count = length / uint64_t(inputDepth_ / 8);
    YSmartPtr<YMediaSampleBufferPooled> buffer = pcmConverterBuffer(pool_.get(), count * (widen ? 4 : 2));
    if (!buffer) return nullptr;
    uint8_t* to = buffer->mutableBytes();
    for (uint64_t i = 0; i < count; ++i) {
        if (widen) {
            // The 16 bits twice: the top half is the value, so -1 stays -1 and 32767 is 0x7FFF7FFF.
            to[4 * i] = to[4 * i + 2] = bytes[2 * i];
            to[4 * i + 1] = to[4 * i + 3] = bytes[2 * i + 1];
        } else {
            // Keeps the upper two of four little-endian bytes, without rounding: 0x12345678
            // becomes 0x1234. A value widened from 16 bits therefore comes back unchanged.
            to[2 * i] = bytes[4 * i + 2];
            to[2 * i + 1] = bytes[4 * i + 3];
        }
    }
    return buffer;
}

YSmartPtr<YMediaSample> YPCMConverter::convert(YMediaSample* sample)
{
    if (!sample || !outputType_) return nullptr;
    // Of the input's flags only the presence of a time is carried over.
    const uint64_t flags = (sample->flags() & kYMediaSampleTimedMask) ? kYMediaSampleTimeValid : 0;
    double time = flags ? sample->time() : -1.0;
    YSmartPtr<YMediaSampleBuffer> current = sample->buffer();
    const uint8_t* bytes = sample->bytes();
    uint64_t length = sample->length();
    // Moves on to a step's result. current holds the reference that keeps the memory behind bytes
    // alive, so the two must change together.
    auto advance = [&](YSmartPtr<YMediaSampleBufferPooled> next) {
        if (!next) return false;
        current = next;
        bytes = next->bytes();
        length = next->length();
        return true;
    };
    // The order matters: resample() expects two channels, and both it and downmix() expect the
    // input depth, so the depth change has to come last.
    if (downmix_ && !advance(downmix(bytes, length))) return nullptr;
    // The time is passed by reference, and resample() replaces it with the start of the output it
    // produced.
    if (resample_ && !advance(resample(bytes, length, sample, time))) return nullptr;
    if (inputDepth_ != outputDepth_ && !advance(changeDepth(bytes, length))) return nullptr;
    return YMediaSample::sampleWithBuffer(outputType_.get(), current.get(), flags, nullptr, time);
}
