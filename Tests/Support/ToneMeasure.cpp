#include "Tests/Support/ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace halvane::test {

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
    if (count && skip + count < frames) frames = skip + count;
    if (frames <= skip + 1) return measure;
    auto at = [&](size_t i) { return double(samples[i * size_t(channels) + size_t(channel)]); };
    double power = 0;
    for (size_t i = skip; i < frames; ++i) power += at(i) * at(i);
    const double rms = std::sqrt(power / double(frames - skip));
    if (power > 0) measure.levelDB = 20.0 * std::log10(rms / 32768.0);
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    bool armed = false;
    for (size_t i = skip + 1; i < frames; ++i) {
        if (at(i) < -rms / 4) armed = true;
        if (!armed || at(i - 1) >= 0 || at(i) < 0) continue;
        const double crossing = double(i - 1) + (-at(i - 1)) / (at(i) - at(i - 1));
        if (firstCrossing < 0) firstCrossing = crossing;
        lastCrossing = crossing;
        ++crossings;
        armed = false;
    }
    if (crossings >= 2) measure.frequency = double(crossings - 1) * rate / (lastCrossing - firstCrossing);
    return measure;
}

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

std::vector<int16_t> rawSamples(const std::string& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    return samples;
}

double sineLevelDB(double amplitude)
{
    return 20.0 * std::log10(amplitude * 32767.0 / 32768.0 / std::sqrt(2.0));
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::vector<int16_t> waveSamples(const std::vector<uint8_t>& wave)
{
    for (size_t at = 12; at + 8 <= wave.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &wave[at + 4], 4);
        if (std::memcmp(&wave[at], "data", 4) == 0) {
            const size_t bytes = std::min<size_t>(size, wave.size() - at - 8);
            std::vector<int16_t> samples(bytes / 2);
            if (!samples.empty()) std::memcpy(samples.data(), &wave[at + 8], samples.size() * 2);
            return samples;
        }
        at += 8 + size_t(size) + (size & 1);
    }
    return {};
}

} // namespace halvane::test
