/*
 * Drives the converter as a caller would: an input type, an output type, then timed samples whose
 * bytes and times are checked. Small helpers build converters, stereo samples and sines and turn
 * output bytes back into values, so a case reads as numbers in and numbers out. The first tests
 * cover the choice of types and the exact results of depth changes and downmixing. The later ones
 * cover resampling, where a converter carries state from one convert to the next, so the order of
 * calls matters. Two tests need scipy and check for it first.
 */
#include "ZoduDideruz/Media/YPCMConverter.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;

struct PCMFormat {
    int32_t rate, depth;
};

// A null list gives an empty vector, so a caller that expected types sees a text mismatch and not
// a crash.
std::vector<PCMFormat> pcmFormatsOf(const YArray* types)
{
    std::vector<PCMFormat> formats;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        auto type = types->objectAtIndexAs<YMediaType>(i);
        EXPECT_EQ(type->format(), kYMediaFormatPCM);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeChannels), 2);
        formats.push_back({type->intAttribute(kYMediaAttributeSampleRate), type->intAttribute(kYMediaAttributeDepthBits)});
    }
    return formats;
}

std::string pcmFormatsText(const std::vector<PCMFormat>& formats)
{
    std::string text;
    for (const PCMFormat& format : formats) text += std::to_string(format.rate) + "/" + std::to_string(format.depth) + " ";
    return text;
}

// The input type goes first because the output type must be one that this input offers. The checks
// are EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; a
// refused type is reported here and the converter is returned all the same.
YSmartPtr<YPCMConverter> pcmConverter(int32_t channels, int32_t inRate, int32_t inDepth, int32_t outRate, int32_t outDepth)
{
    auto converter = YMake<YPCMConverter>();
    EXPECT_EQ(converter->setInputType(YMediaType::pcmType(channels, inRate, inDepth).get()), 0);
    EXPECT_EQ(converter->setOutputType(YMediaType::pcmType(2, outRate, outDepth).get()), 0);
    return converter;
}

// Values are interleaved and take two bytes each. The time is in seconds, so a block that follows
// two frames at 48000 Hz starts 2.0 / 48000 later.
YSmartPtr<YMediaSample> pcmSample(const std::vector<int16_t>& values, double time = -1.0)
{
    return YMediaSample::sampleWithBytes(nullptr, values.data(), values.size() * 2, 0, nullptr, time);
}

template <class T> std::vector<T> pcmValues(const YMediaSample* sample)
{
    std::vector<T> values(sample->length() / sizeof(T));
    // Copying makes no demand on the alignment of the sample's bytes, and the check keeps the
    // possibly null pointer of an empty vector out of memcpy.
    if (!values.empty()) std::memcpy(values.data(), sample->bytes(), values.size() * sizeof(T));
    return values;
}

// A stereo sine, the same on both channels, starting at phase 0.
std::vector<int16_t> pcmSine(double frequency, int32_t rate, size_t frames, double amplitude)
{
    // The amplitude has to stay within 32767, because the narrowing to int16_t below does not
    // clamp.
    std::vector<int16_t> values(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        values[2 * i] = values[2 * i + 1] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate)));
    return values;
}

TEST(YPCMConverter, OffersOutputTypesInOrder)
{
    // The order follows the input: its own rate first, then the other rates ascending, and within
    // a rate its own depth first. The input's exact format is missing for two channels, as nothing
    // would change, but leads the list for more channels, where the downmix is work in itself. A
    // rate outside the three known ones is still accepted, with only the depth left to change.
    struct Case {
        int32_t channels, rate, depth;
        std::string offered;
        bool unsupportedRate;
    } cases[] = {
        {2, 48000, 16, "48000/32 44100/16 44100/32 96000/16 96000/32 ", false},
        {6, 48000, 16, "48000/16 48000/32 44100/16 44100/32 96000/16 96000/32 ", false},
        {2, 44100, 32, "44100/16 48000/32 48000/16 96000/32 96000/16 ", false},
        {2, 22050, 16, "22050/32 ", true},
        {3, 22050, 16, "22050/16 22050/32 ", true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto converter = YMake<YPCMConverter>();
        EXPECT_EQ(converter->outputTypes(), nullptr);
        ASSERT_EQ(converter->setInputType(YMediaType::pcmType(c.channels, c.rate, c.depth).get()), 0);
        EXPECT_EQ(pcmFormatsText(pcmFormatsOf(converter->outputTypes().get())), c.offered) << c.rate;
        // Comparing with the flag also proves that the message is absent for supported rates.
        EXPECT_EQ(log.contains("PCMConverter", 3, "input sample rate [22050] is not supported."), c.unsupportedRate);
    }
}

TEST(YPCMConverter, RefusesTypesItCannotConvert)
{
    auto withoutDepth = YMutableMediaType::audioType(kYMediaFormatPCM);
    withoutDepth->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    withoutDepth->setIntAttribute(kYMediaAttributeChannels, 2);
    // Each entry breaks one condition: no type at all, one channel, a depth of 24, a format other
    // than PCM, and a missing depth attribute.
    YSmartPtr<YMediaType> refused[] = {
        nullptr,
        YMediaType::pcmType(1, 48000, 16),
        YMediaType::pcmType(2, 48000, 24),
        YMediaType::audioType(kYMediaFormatOpus),
        withoutDepth,
    };
    for (const auto& type : refused) {
        LogCapture log;
        auto converter = YMake<YPCMConverter>();
        EXPECT_EQ(converter->setInputType(type.get()), -1);
        EXPECT_EQ(converter->outputTypes(), nullptr);
        EXPECT_TRUE(log.contains("PCMConverter", 3, "unsupported type:"));
    }
    auto converter = YMake<YPCMConverter>();
    EXPECT_EQ(converter->setOutputType(YMediaType::pcmType(2, 48000, 16).get()), -1) << "no input type yet";
    ASSERT_EQ(converter->setInputType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    EXPECT_EQ(converter->setOutputType(YMediaType::pcmType(2, 48000, 16).get()), -1) << "nothing to convert";
    EXPECT_EQ(converter->setOutputType(YMediaType::pcmType(2, 32000, 16).get()), -1);
    EXPECT_EQ(converter->setOutputType(YMediaType::pcmType(1, 44100, 16).get()), -1);
    // The input type is set by now, but each output type above was refused, so this also shows
    // that a refusal leaves no output type behind.
    EXPECT_EQ(converter->convert(pcmSample({1, 2}).get()), nullptr) << "no output type";
}

TEST(YPCMConverter, ChangesDepthAndDownmixes)
{
    auto widen = pcmConverter(2, 48000, 16, 48000, 32);
    auto wide = widen->convert(pcmSample({-1, 32767, 0, -32768}, 2.5).get());
    ASSERT_NE(wide, nullptr);
    // Widening repeats the 16 bits in both halves: 32767 is 0x7FFF and becomes 0x7FFF7FFF, where a
    // plain shift would give 0x7FFF0000.
    EXPECT_EQ(pcmValues<uint32_t>(wide.get()), (std::vector<uint32_t>{0xFFFFFFFF, 0x7FFF7FFF, 0, 0x80008000}));
    EXPECT_EQ(wide->time(), 2.5);
    EXPECT_TRUE(wide->mediaType()->isEqual(YMediaType::pcmType(2, 48000, 32).get()));

    auto narrow = pcmConverter(2, 48000, 32, 48000, 16);
    const int32_t wideValues[] = {0x12345678, int32_t(0xFEDCBA98)};
    auto narrowed = narrow->convert(YMediaSample::sampleWithBytes(nullptr, wideValues, 8, 0, nullptr, -1.0).get());
    // Narrowing keeps the upper half without rounding. The second value shows it: its lower half
    // 0xBA98 is above the midpoint, so rounding would give 0xFEDD.
    EXPECT_EQ(pcmValues<uint16_t>(narrowed.get()), (std::vector<uint16_t>{0x1234, 0xFEDC}));
    EXPECT_EQ(narrowed->time(), -1.0);
    EXPECT_EQ(narrowed->flags() & 0x8, 0u);

    auto six = pcmConverter(6, 48000, 16, 48000, 16);
    // Thirteen values are two frames of six channels and one value over. The first two channels of
    // each frame are taken as they are, with nothing mixed in from the other four.
    auto two = six->convert(pcmSample({1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 21}).get());
    EXPECT_EQ(pcmValues<int16_t>(two.get()), (std::vector<int16_t>{1, 2, 11, 12})) << "the partial frame is dropped";
}

TEST(YPCMConverter, UpsamplesOnTheLineBetweenFrames)
{
    auto converter = pcmConverter(2, 48000, 16, 96000, 16);
    auto out = converter->convert(pcmSample({0, -300, 300, 300}, 0.0).get());
    // The middle frame is the mean of its neighbours: (0 + 300) / 2 = 150 and (-300 + 300) / 2 =
    // 0. There are three frames and not four because the point after the last input frame needs a
    // right neighbour that has not arrived.
    EXPECT_EQ(pcmValues<int16_t>(out.get()), (std::vector<int16_t>{0, -300, 150, 0, 300, 300}));
    // The next block continues the line from the last frame.
    auto next = converter->convert(pcmSample({500, 100}, 2.0 / 48000).get());
    EXPECT_EQ(pcmValues<int16_t>(next.get()), (std::vector<int16_t>{400, 200, 500, 100}));
    // The time counts the three frames already put out. The sample's own time would be 4.0 /
    // 96000, one output frame too late, as its first output lies before its first input frame.
    EXPECT_DOUBLE_EQ(next->time(), 3.0 / 96000);
}

TEST(YPCMConverter, ContinuousSamplesResampleAsOneStream)
{
    // 9600 frames last 0.2 s. The split after 4800 frames, two values each, puts the second part
    // at 1.0 + 0.1 s, which is why it is timed 1.1.
    const std::vector<int16_t> tone = pcmSine(1000, 48000, 9600, 12000);
    auto whole = pcmConverter(2, 48000, 16, 44100, 16)->convert(pcmSample(tone, 1.0).get());

    auto converter = pcmConverter(2, 48000, 16, 44100, 16);
    const std::vector<int16_t> first(tone.begin(), tone.begin() + 2 * 4800), second(tone.begin() + 2 * 4800, tone.end());
    auto a = converter->convert(pcmSample(first, 1.0).get());
    auto b = converter->convert(pcmSample(second, 1.1).get());
    std::vector<int16_t> joined = pcmValues<int16_t>(a.get());
    const std::vector<int16_t> rest = pcmValues<int16_t>(b.get());
    joined.insert(joined.end(), rest.begin(), rest.end());
    // Equality is exact, so one frame lost, doubled or computed from the wrong neighbours at the
    // join fails the test.
    EXPECT_EQ(joined, pcmValues<int16_t>(whole.get()));
    EXPECT_EQ(a->time(), 1.0);
    // A frame of two 16-bit channels is 4 bytes, so length / 4 is the number of frames in the
    // first output.
    EXPECT_DOUBLE_EQ(b->time(), 1.0 + double(a->length() / 4) / 44100);
    EXPECT_EQ(b->flags() & 0x8, 0x8u);

    // A gap starts a new stream at the sample's own time, as a fresh converter would.
    auto afterGap = converter->convert(pcmSample(first, 5.0).get());
    // The stream so far ends at 1.2 s. Input frames still held from before the gap must be
    // discarded, or they would shift the values compared below.
    EXPECT_EQ(afterGap->time(), 5.0);
    EXPECT_EQ(pcmValues<int16_t>(afterGap.get()),
              pcmValues<int16_t>(pcmConverter(2, 48000, 16, 44100, 16)->convert(pcmSample(first, 0.0).get()).get()));
}

TEST(YPCMConverter, DownsampledToneFollowsTheExactSine)
{
    const double amplitude = 16000;
    auto converter = pcmConverter(2, 48000, 16, 44100, 16);
    auto out = converter->convert(pcmSample(pcmSine(1000, 48000, 48000, amplitude), 0.0).get());
    const std::vector<int16_t> values = pcmValues<int16_t>(out.get());
    // An output needs about 134 input frames from its position onward, so one second of input
    // gives slightly fewer than 44100 frames; 40000 leaves room for that.
    ASSERT_GT(values.size(), 2u * 40000);
    // The symmetric low-pass delays by half its length at the upsampled rate.
    const double delay = double(converter->tapCount() - 1) / 2.0 / (48000.0 * 147);
    double error = 0, power = 0;
    for (size_t k = 0; k < values.size() / 2; ++k) {
        // The delay is added because the filter weighs input from the output's position onward:
        // the value belongs to the filter's centre, about 1.4 ms later.
        const double exact = amplitude * std::sin(2 * M_PI * 1000 * (double(k) / 44100 + delay));
        for (int channel = 0; channel < 2; ++channel) error += std::pow(values[2 * k + channel] - exact, 2);
        // The error sums over two channels, so the power of the one exact sine counts twice.
        power += 2 * exact * exact;
    }
    EXPECT_LT(std::sqrt(error / power), 0.01);
}

// The level in dB (relative to the input amplitude) of the strongest component in the output.
const char kPCMConverterPeakLevel[] = R"(
import sys, numpy, scipy.signal
data = numpy.fromfile(sys.argv[1], dtype=numpy.int16).astype(float).reshape(-1, 2)[:, 0]
window = scipy.signal.get_window("hann", len(data))
spectrum = numpy.abs(numpy.fft.rfft(data * window)) / (window.sum() / 2)
print(20 * numpy.log10(spectrum.max() / 16000.0))
)";

bool pcmConverterHasScipy()
{
    return std::system("/usr/bin/python3 -c 'import numpy, scipy.signal' >/dev/null 2>&1") == 0;
}

TEST(YPCMConverter, LowPassKeepsTheBandAndStopsAliases)
{
    HALVANE_REQUIRE(pcmConverterHasScipy(), "python3-scipy missing");
    // The cutoff is 22050 Hz with a transition 800 Hz wide, so 20000 Hz must pass nearly
    // unchanged. 23000 Hz lies above it and would fold to 44100 - 23000 = 21100 Hz if it were not
    // suppressed.
    struct Case {
        double frequency, lowest, highest;
    } cases[] = {{20000, -1.0, 1.0}, {23000, -200, -35}};
    for (const Case& c : cases) {
        auto converter = pcmConverter(2, 48000, 16, 44100, 16);
        auto out = converter->convert(pcmSample(pcmSine(c.frequency, 48000, 48000, 16000), 0.0).get());
        const double level = std::atof(halvane::test::runPython(kPCMConverterPeakLevel,
                                                                std::vector<uint8_t>(out->bytes(), out->bytes() + out->length()))
                                           .c_str());
        EXPECT_GE(level, c.lowest) << c.frequency;
        EXPECT_LE(level, c.highest) << c.frequency;
    }
}

TEST(YPCMConverter, KaiserBetaAgreesWithScipy)
{
    HALVANE_REQUIRE(pcmConverterHasScipy(), "python3-scipy missing");
    // repr prints enough digits to restore the exact double, which the tolerance of 1e-12 relies
    // on.
    const std::string beta = halvane::test::runPython("import scipy.signal\nprint(repr(scipy.signal.kaiser_beta(40)))", {});
    EXPECT_NEAR(YPCMResampler::kaiserBeta(YPCMResampler::attenuationOfRipple(0.01)), std::atof(beta.c_str()), 1e-12);
    EXPECT_NEAR(YPCMResampler::kaiserBeta(40), 3.3953, 1e-4);
    // The standard library's Bessel function checks the truncated series at the very beta used for
    // 40 dB.
    EXPECT_NEAR(YPCMResampler::besselI0(3.3953), std::cyl_bessel_i(0.0, 3.3953), 1e-9);
}

} // namespace
