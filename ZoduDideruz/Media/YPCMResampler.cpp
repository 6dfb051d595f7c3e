/*
 * Turns blocks of stereo integer frames into frames at another rate through precomputed weights.
 * configure designs one kernel, a low-pass or a straight line, and splits it into one phase per
 * upsampling step. After that appendInput adds frames to the history, readyFrames counts the
 * outputs they complete, and produce writes them and drops the used input. Position and history
 * stay in step between calls, which joins the blocks. configure has to come first, because the
 * phase tables are empty until then.
 */
#include "ZoduDideruz/Media/YPCMResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kYPCMResamplerPi = 3.14159265358979323846;

// Division rounding toward plus infinity, for a positive divisor.
int64_t resamplerCeilDiv(int64_t value, int64_t divisor)
{
    // Integer division cuts toward zero, which already rounds a negative quotient up: 5 / 2 gives
    // 3 and -5 / 2 gives -2.
    return value >= 0 ? (value + divisor - 1) / divisor : -((-value) / divisor);
}

double resamplerReadSample(const uint8_t* at, int32_t depthBits)
{
    if (depthBits == 16) return double(int16_t(uint16_t(at[0] | at[1] << 8)));
    return double(int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24));
}

void resamplerWriteSample(uint8_t* to, double value, int32_t depthBits)
{
    // Filter overshoot can pass full scale, so the value is clamped before the integer casts;
    // without that it would wrap to the opposite sign.
    const double low = depthBits == 16 ? -32768.0 : -2147483648.0;
    const double high = depthBits == 16 ? 32767.0 : 2147483647.0;
    // The small bias keeps a value that is whole in exact arithmetic from flooring one below.
    const double clamped = std::clamp(std::floor(value + 1e-7), low, high);
    const uint32_t bits = uint32_t(int32_t(int64_t(clamped)));
    to[0] = uint8_t(bits);
    to[1] = uint8_t(bits >> 8);
    if (depthBits == 32) {
        to[2] = uint8_t(bits >> 16);
        to[3] = uint8_t(bits >> 24);
    }
}

} // namespace

double YPCMResampler::attenuationOfRipple(double ripple)
{
    return -20.0 * std::log10(ripple);
}

double YPCMResampler::kaiserBeta(double attenuation)
{
    // For 40 dB the middle formula applies: 0.5842 * 19^0.4 + 0.07886 * 19 = 3.3953.
    if (attenuation > 50.0) return 0.1102 * (attenuation - 8.7);
    if (attenuation > 21.0) return 0.5842 * std::pow(attenuation - 21.0, 0.4) + 0.07886 * (attenuation - 21.0);
    return 0.0;
}

double YPCMResampler::besselI0(double x)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 19; ++k) {
        // The term is (x / 2)^k / k!, built from the one before, and the series adds its square.
        term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

std::vector<double> YPCMResampler::kaiserLowPass(double rate, double cutoff, double transition, double ripple,
                                                 double gain)
{
    const double attenuation = attenuationOfRipple(ripple);
    const double width = 2.0 * kYPCMResamplerPi * transition / rate;
    // From 48000 to 44100 Hz the rate is 48000 * 147 = 7056000, so 40 dB over 800 Hz gives order
    // 19690, or 19691 taps.
    const int64_t order = attenuation > 21.0 ? int64_t(std::ceil((attenuation - 7.95) / (2.285 * width)))
                                             : int64_t(std::ceil(5.79 / width));
    const double beta = kaiserBeta(attenuation);
    const double windowScale = besselI0(beta);
    std::vector<double> taps(size_t(order + 1));
    double sum = 0.0;
    for (int64_t i = 0; i <= order; ++i) {
        const double k = double(i) - double(order) / 2.0;
        // At the centre the sinc is 0 / 0, so its limit is used. An odd order has no tap there, as
        // k then falls on halves.
        const double ideal = k == 0.0 ? 2.0 * cutoff / rate
                                      : std::sin(2.0 * kYPCMResamplerPi * (cutoff / rate) * k) / (kYPCMResamplerPi * k);
        const double m = order == 0 ? 0.0 : 2.0 * double(i) / double(order) - 1.0;
        const double window = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - m * m))) / windowScale;
        taps[size_t(i)] = ideal * window;
        sum += taps[size_t(i)];
    }
    // Dividing by the actual sum makes the DC gain exact up to rounding, whatever the window did
    // to it.
    for (double& tap : taps) tap *= gain / sum;
    return taps;
}

void YPCMResampler::configure(int64_t up, int64_t down, bool filtered, int64_t inputRate, int64_t outputRate,
                              int32_t depthBits)
{
    up_ = std::max<int64_t>(up, 1);
    down_ = std::max<int64_t>(down, 1);
    depthBits_ = depthBits;
    std::vector<double> kernel;
    int64_t offset = 0;
    if (filtered) {
        // Zero-stuffed upsampling keeps 1/L of the power, so the filter's DC gain is L.
        kernel = kaiserLowPass(double(inputRate * up_), double(std::min(inputRate, outputRate)) / 2.0, 800.0, 0.01,
                               double(up_));
    } else {
        // The line between neighbours: frame p weighs 1 - |d| / L at upsampled distance d.
        kernel.resize(size_t(2 * up_ - 1));
        // For up_ = 2 the kernel is 0.5, 1, 0.5.
        for (int64_t e = 0; e < 2 * up_ - 1; ++e) kernel[size_t(e)] = 1.0 - double(std::llabs(e - (up_ - 1))) / double(up_);
        offset = up_ - 1;
    }
    taps_ = filtered ? int64_t(kernel.size()) : 0;
    buildPhases(kernel, offset);
    reset();
}

void YPCMResampler::buildPhases(const std::vector<double>& kernel, int64_t offset)
{
    offset_ = offset;
    kernelLength_ = int64_t(kernel.size());
    // 19691 taps over 147 phases give a width of 134; the last 7 phases have only 133.
    width_ = resamplerCeilDiv(kernelLength_, up_);
    phases_.assign(size_t(up_ * width_), 0.0);
    phaseTaps_.assign(size_t(up_), 0);
    for (int64_t phase = 0; phase < up_; ++phase) {
        int64_t count = 0;
        for (int64_t e = phase; e < kernelLength_; e += up_) phases_[size_t(phase * width_ + count++)] = kernel[size_t(e)];
        // The true count matters for readiness: with the kernel 0.5, 1, 0.5 an output that falls
        // on an input frame has one tap and need not wait for the next frame.
        phaseTaps_[size_t(phase)] = count;
    }
}

void YPCMResampler::reset()
{
    history_.clear();
    position_ = 0;
}

void YPCMResampler::appendInput(const uint8_t* bytes, uint64_t frames)
{
    const size_t start = history_.size();
    const int32_t sampleBytes = depthBits_ / 8;
    history_.resize(start + size_t(frames) * 2);
    // The pointer is taken after the resize, which may move the buffer.
    double* to = history_.data() + start;
    for (uint64_t i = 0; i < frames * 2; ++i) to[i] = resamplerReadSample(bytes + i * uint64_t(sampleBytes), depthBits_);
}

bool YPCMResampler::outputReady(int64_t position) const
{
    // This is the earliest input frame under the kernel. The phase below is that frame's kernel
    // index, from 0 to up_ - 1, and later frames follow in steps of up_.
    const int64_t first = resamplerCeilDiv(position - offset_, up_);
    const int64_t phase = first * up_ - position + offset_;
    const int64_t frames = int64_t(history_.size() / 2);
    return first >= 0 && first + phaseTaps_[size_t(phase)] <= frames;
}

// Does no bounds check, so the position must have passed outputReady. The pointers hold only until
// the history changes.
YPCMResampler::FrameTaps YPCMResampler::frameTaps(int64_t position) const
{
    const int64_t first = resamplerCeilDiv(position - offset_, up_);
    const int64_t phase = first * up_ - position + offset_;
    return {phases_.data() + phase * width_, history_.data() + first * 2, phaseTaps_[size_t(phase)]};
}

void YPCMResampler::writeFrame(uint8_t* to, double left, double right) const
{
    resamplerWriteSample(to, left, depthBits_);
    resamplerWriteSample(to + depthBits_ / 8, right, depthBits_);
}

void YPCMResampler::writeFrame(uint8_t* to)
{
    const FrameTaps taps = frameTaps(position_);
    double left = 0.0, right = 0.0;
    for (int64_t q = 0; q < taps.count; ++q) {
        left += taps.weights[q] * taps.frames[2 * q];
        right += taps.weights[q] * taps.frames[2 * q + 1];
    }
    writeFrame(to, left, right);
    position_ += down_;
}

#if defined(__SSE2__)
// Four output frames at once: one sum of products is a chain of dependent additions, so four
// interleaved chains keep the adder busy. Each frame's sum still adds its products in tap order,
// both channels side by side, so the values are the same as one frame at a time.
void YPCMResampler::writeFourFrames(uint8_t* to)
{
    FrameTaps taps[kGroup];
    int64_t common = INT64_MAX;
    for (int64_t i = 0; i < kGroup; ++i) {
        taps[i] = frameTaps(position_ + i * down_);
        // Tap counts differ by at most one between phases, so the shared loop does nearly all the
        // work and the tail loop adds at most one product per frame.
        common = std::min(common, taps[i].count);
    }
    __m128d sums[kGroup];
    for (__m128d& sum : sums) sum = _mm_setzero_pd();
    for (int64_t q = 0; q < common; ++q) {
        for (int64_t i = 0; i < kGroup; ++i) {
            // A frame is two adjacent doubles, so one load brings left and right.
            const __m128d product = _mm_mul_pd(_mm_set1_pd(taps[i].weights[q]), _mm_loadu_pd(taps[i].frames + 2 * q));
            sums[i] = _mm_add_pd(sums[i], product);
        }
    }
    const size_t frameBytes = size_t(depthBits_ / 8) * 2;
    for (int64_t i = 0; i < kGroup; ++i) {
        for (int64_t q = common; q < taps[i].count; ++q)
            sums[i] = _mm_add_pd(sums[i], _mm_mul_pd(_mm_set1_pd(taps[i].weights[q]), _mm_loadu_pd(taps[i].frames + 2 * q)));
        double pair[2];
        _mm_storeu_pd(pair, sums[i]);
        writeFrame(to + size_t(i) * frameBytes, pair[0], pair[1]);
    }
    position_ += kGroup * down_;
}
#endif

void YPCMResampler::dropConsumedInput()
{
    const int64_t first = std::max<int64_t>(0, resamplerCeilDiv(position_ - offset_, up_));
    // When going down, the next output may start beyond the input held. Only what exists is
    // dropped, and the position keeps the rest of the distance.
    const int64_t frames = std::min<int64_t>(first, int64_t(history_.size() / 2));
    history_.erase(history_.begin(), history_.begin() + frames * 2);
    // Moves the origin to the new first frame. The low-pass can leave a negative position: 160
    // with up_ = 147 drops two frames and becomes -134, which still starts at frame 0.
    position_ -= frames * up_;
}

uint64_t YPCMResampler::readyFrames() const
{
    uint64_t count = 0;
    // Later outputs never need less input, so the count can stop at the first one that is not
    // ready.
    for (int64_t position = position_; outputReady(position); position += down_) ++count;
    return count;
}

// frames must not exceed readyFrames(), and the buffer must hold that many whole frames.
void YPCMResampler::produce(uint8_t* to, uint64_t frames)
{
    const size_t frameBytes = size_t(depthBits_ / 8) * 2;
    uint64_t i = 0;
#if defined(__SSE2__)
    for (; i + kGroup <= frames; i += kGroup) writeFourFrames(to + i * frameBytes);
#endif
    for (; i < frames; ++i) writeFrame(to + i * frameBytes);
    // Dropping once after the whole batch avoids shifting the history for every frame.
    dropConsumedInput();
}
