#pragma once
// Measures a sine tone in interleaved 16-bit sound, for the tests of codecs and sound devices,
// and makes one: the frequency from the zero crossings of one channel (interpolated between
// samples) and the level as RMS in dB relative to full scale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

// Frames of a sine of the amplitude (of full scale, 0..1) on every channel.
std::vector<int16_t> sineTone(double frequency, int rate, int channels, size_t frames, double amplitude);

struct ToneMeasure {
    double frequency = 0; // Hz, 0 when there are fewer than two rising crossings
    double levelDB = -200; // RMS relative to a full-scale square (a full-scale sine is -3.01)
};

// Of one channel, the frames from skip on (count of them, or all when 0). A crossing counts only
// after the signal has been below a quarter of its RMS, so coding noise around zero is ignored.
ToneMeasure measureTone(const std::vector<int16_t>& samples, int rate, int channels, int channel = 0, size_t skip = 0,
                        size_t count = 0);

// Where a recorded tone is: the first and the last frame whose first channel is at least the
// threshold loud; empty when no frame is.
struct LoudSpan {
    size_t first = 0, last = 0;
    bool empty() const { return first >= last; }
};
LoudSpan loudSpan(const std::vector<int16_t>& samples, int channels, int threshold);

// How a recorded tone came out, its first channel looked at from the span's first frame on: the
// RMS of each half second the tone lasts, and the longest stretch within the span quieter than a
// quarter of the amplitude (a pause or a cut), in seconds.
struct ToneShape {
    std::vector<double> halfSecondRMS;
    double longestGap = 0;
};
ToneShape toneShape(const std::vector<int16_t>& samples, int rate, int channels, LoudSpan span, double seconds,
                    double amplitude);

// Whether the tone in the span of a recording is the one played, its first channel a sine of the
// frequency, seconds long, at the amplitude: "" when it is, else what differs. A whole tone has at
// least 90 % of its half seconds at its level (within 1.5 dB: a monitor's recording can miss the
// first moments of a stream, up to 50 ms, which the sink took back from what it had mixed ahead
// to mix the new stream in), no pause over 100 ms, and its pitch (the median of its periods).
std::string toneDifference(const std::vector<int16_t>& samples, int rate, int channels, LoudSpan span,
                           double frequency, double seconds, double amplitude);

// The 16-bit samples of raw little-endian bytes (a recording of parec --raw).
std::vector<int16_t> rawSamples(const std::string& bytes);

// The RMS level in dB of a sine of the amplitude, for comparisons with measureTone.
double sineLevelDB(double amplitude);

// The bytes of a file, and the 16-bit samples of a WAVE file's data chunk.
std::vector<uint8_t> fileBytes(const std::string& path);
std::vector<int16_t> waveSamples(const std::vector<uint8_t>& wave);

} // namespace halvane::test
