/*
 * Makes and judges 16-bit tones for audio tests, working on interleaved samples where frame i of
 * channel c sits at i * channels + c. One path measures the level and frequency of a channel; the
 * other takes the loud span of a recording and checks level, gaps and pitch within it, answering
 * with an empty string or a description of what was found. The remaining functions turn raw bytes
 * or a WAVE file into such samples. The channel count must be above zero, as it is used as a
 * divisor.
 */
#include "Tests/Support/ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace halvane::test {

// Writes the same value to each channel. The amplitude is a fraction of full scale: 0.5 peaks at
// 16384, and above 1 the peaks no longer fit int16_t.
std::vector<int16_t> sineTone(double frequency, int rate, int channels, size_t frames, double amplitude)
{
    std::vector<int16_t> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate);
        for (int c = 0; c < channels; ++c) samples[i * size_t(channels) + size_t(c)] = int16_t(std::lround(value));
    }
    return samples;
}

ToneMeasure measureTone(const std::vector<int16_t>& samples, int rate, int channels, int channel, size_t skip,
                        size_t count)
{
    ToneMeasure measure;
    size_t frames = samples.size() / size_t(channels);
    // A count of 0 means up to the end of the samples; a count past the end is cut to what is
    // there.
    if (count && skip + count < frames) frames = skip + count;
    if (frames <= skip + 1) return measure;
    auto at = [&](size_t i) { return double(samples[i * size_t(channels) + size_t(channel)]); };
    double power = 0;
    for (size_t i = skip; i < frames; ++i) power += at(i) * at(i);
    const double rms = std::sqrt(power / double(frames - skip));
    // Skipped for pure silence, whose logarithm would be minus infinity; the level then keeps its
    // default.
    if (power > 0) measure.levelDB = 20.0 * std::log10(rms / 32768.0);
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    bool armed = false;
    for (size_t i = skip + 1; i < frames; ++i) {
        // A crossing counts only after the signal has dropped below a quarter of the RMS, so noise
        // that flickers around zero is not taken for extra cycles.
        if (at(i) < -rms / 4) armed = true;
        if (!armed || at(i - 1) >= 0 || at(i) < 0) continue;
        // Places the crossing between two samples on a straight line: -100 at frame 9 and 300 at
        // frame 10 give 9 + 100/400 = 9.25.
        const double crossing = double(i - 1) + (-at(i - 1)) / (at(i) - at(i - 1));
        if (firstCrossing < 0) firstCrossing = crossing;
        lastCrossing = crossing;
        ++crossings;
        armed = false;
    }
    // n crossings enclose n - 1 periods: 441 crossings spread over 48000 frames at a rate of 48000
    // give 440 Hz.
    if (crossings >= 2) measure.frequency = double(crossings - 1) * rate / (lastCrossing - firstCrossing);
    return measure;
}

// Looks at the first channel only. When no sample reaches the threshold, first stays at the frame
// count, past the last valid frame.
LoudSpan loudSpan(const std::vector<int16_t>& samples, int channels, int threshold)
{
    LoudSpan span;
    const size_t frames = samples.size() / size_t(channels);
    span.first = frames;
    for (size_t frame = 0; frame < frames; ++frame) {
        if (std::abs(int(samples[frame * size_t(channels)])) < threshold) continue;
        span.first = std::min(span.first, frame);
        span.last = frame;
    }
    return span;
}

namespace {

// The rising zero crossings of one channel between two frames, interpolated between samples.
std::vector<double> risingCrossings(const std::vector<int16_t>& samples, int channels, size_t first, size_t last)
{
    auto at = [&](size_t i) { return double(samples[i * size_t(channels)]); };
    std::vector<double> crossings;
    for (size_t i = first + 1; i <= last; ++i)
        if (at(i - 1) < 0 && at(i) >= 0) crossings.push_back(double(i - 1) + (-at(i - 1)) / (at(i) - at(i - 1)));
    return crossings;
}

} // namespace

ToneShape toneShape(const std::vector<int16_t>& samples, int rate, int channels, LoudSpan span, double seconds,
                    double amplitude)
{
    ToneShape shape;
    const size_t frames = samples.size() / size_t(channels);
    auto at = [&](size_t frame) { return double(samples[frame * size_t(channels)]); };
    const size_t half = size_t(rate) / 2;
    const size_t windows = size_t(std::lround(seconds * 2));
    for (size_t window = 0; window < windows; ++window) {
        const size_t first = span.first + window * half;
        const size_t last = std::min(frames, first + half);
        double power = 0;
        for (size_t frame = first; frame < last; ++frame) power += at(frame) * at(frame);
        // What was not recorded counts as silence.
        shape.halfSecondRMS.push_back(std::sqrt(power / double(half)));
    }
    // A quarter of the expected peak. A steady sine is below it for only about 8 % of a period
    // around each zero crossing, roughly 9 frames for 440 Hz at 48000, so a long run means a real
    // pause.
    const double quiet = amplitude * 32767.0 / 4;
    size_t run = 0, longest = 0;
    for (size_t frame = span.first; frame <= span.last && frame < frames; ++frame) {
        run = std::fabs(at(frame)) < quiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    shape.longestGap = double(longest) / rate;
    return shape;
}

std::string toneDifference(const std::vector<int16_t>& samples, int rate, int channels, LoudSpan span,
                           double frequency, double seconds, double amplitude)
{
    const size_t frames = samples.size() / size_t(channels);
    if (span.empty() || span.last >= frames) return "no tone";
    const std::vector<double> crossings = risingCrossings(samples, channels, span.first, span.last);
    if (crossings.size() < 3) return "no cycles";
    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
    // The median period gives the pitch, so a dropout or a click, which distorts a few periods,
    // does not shift it as a mean would.
    std::nth_element(periods.begin(), periods.begin() + long(periods.size() / 2), periods.end());
    const double measured = rate / periods[periods.size() / 2];
    const ToneShape shape = toneShape(samples, rate, channels, span, seconds, amplitude);
    const double expectedRMS = amplitude * 32767.0 / std::sqrt(2.0);
    size_t atLevel = 0;
    std::string levels;
    for (double rms : shape.halfSecondRMS) {
        // 1.5 dB either way is a factor of about 1.19: for amplitude 0.5 the expected RMS is
        // 11585, and about 9750 to 13770 passes. The test for 0 keeps silence out of the
        // logarithm.
        if (rms > 0 && std::fabs(20.0 * std::log10(rms / expectedRMS)) <= 1.5) ++atLevel;
        levels += (levels.empty() ? "" : ", ") + std::to_string(std::lround(rms));
    }
    // Leaves room for a weak start or end: of 10 half seconds 9 are enough, but of 4 all must
    // pass, as 3 is less than 3.6.
    const bool whole = double(atLevel) >= 0.9 * double(shape.halfSecondRMS.size());
    const bool unbroken = shape.longestGap <= 0.1;
    const bool pitch = std::fabs(measured - frequency) <= 1;
    if (whole && unbroken && pitch) return "";
    return std::to_string(atLevel) + " of " + std::to_string(shape.halfSecondRMS.size()) +
           " half seconds at the level (RMS " + levels + " for " + std::to_string(std::lround(expectedRMS)) +
           "), longest pause " + std::to_string(std::lround(shape.longestGap * 1000)) + " ms, " +
           std::to_string(measured) + " Hz";
}

// Reads little-endian pairs, so the bytes 0x34 0x12 become 0x1234, and drops an odd last byte. The
// cast to uint8_t keeps a low byte of 0x80 or more from being sign-extended over the high one.
std::vector<int16_t> rawSamples(const std::string& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    return samples;
}

// Uses the same reference of 32768 as measureTone(), so the two can be compared directly;
// amplitude 0.5 gives about -9.03 dB.
double sineLevelDB(double amplitude)
{
    return 20.0 * std::log10(amplitude * 32767.0 / 32768.0 / std::sqrt(2.0));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::vector<int16_t> waveSamples(const std::vector<uint8_t>& wave)
{
    // Chunks start after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. With
    // a 16-byte format chunk first, the next begins at 12 + 8 + 16 = 36 and its content at 44. The
    // format is not examined, so the caller must know that the samples are 16-bit.
    for (size_t at = 12; at + 8 <= wave.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &wave[at + 4], 4);
        if (std::memcmp(&wave[at], "data", 4) == 0) {
            // Cut to the bytes present, so a size larger than the rest of the file does not read
            // past the end.
            const size_t bytes = std::min<size_t>(size, wave.size() - at - 8);
            std::vector<int16_t> samples(bytes / 2);
            if (!samples.empty()) std::memcpy(samples.data(), &wave[at + 8], samples.size() * 2);
            return samples;
        }
        // Chunks are padded to an even length, and the padding byte is not part of the size.
        at += 8 + size_t(size) + (size & 1);
    }
    return {};
}

} // namespace halvane::test
