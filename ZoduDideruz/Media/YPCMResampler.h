#pragma once
// Changes the rate of two-channel integer sound by L/M as one continuous stream. Going down,
// the stream is upsampled by L (never built: the filter is run polyphase over the input frames),
// low-passed by a Kaiser-windowed sinc designed at the upsampled rate with its cutoff at half the
// output rate and unity gain at DC, and every M-th value kept. Going up there is no filter: each
// output frame is the straight line between its two neighbouring input frames.
//
// The resampler keeps the input frames that the next outputs still need, so consecutive blocks
// resample without a seam; reset() starts a new stream.

#include <cstdint>
#include <vector>

class YPCMResampler {
public:
    // Attenuation in dB of a ripple (0.01 gives 40).
    static double attenuationOfRipple(double ripple);
    // The Kaiser window's beta for that attenuation.
    static double kaiserBeta(double attenuation);
    // The modified Bessel function of order 0, by its first 20 series terms.
    static double besselI0(double x);
    // Taps of the low-pass at the given rate: cutoff in Hz, transition width in Hz, ripple;
    // normalised to the gain given at DC.
    static std::vector<double> kaiserLowPass(double rate, double cutoff, double transition, double ripple,
                                             double gain);

    // up and down are L and M; filtered chooses the Kaiser low-pass (down) or the line (up);
    // inputRate is the rate before upsampling, outputRate after; depthBits 16 or 32 sets the clamp.
    void configure(int64_t up, int64_t down, bool filtered, int64_t inputRate, int64_t outputRate, int32_t depthBits);
    void reset();
    int64_t tapCount() const { return taps_; }

    // Appends interleaved stereo frames (16 or 32 bits by depth).
    void appendInput(const uint8_t* bytes, uint64_t frames);
    // How many output frames the input so far completes.
    uint64_t readyFrames() const;
    // Writes that many frames (interleaved, of the depth) and forgets the input they used up.
    void produce(uint8_t* to, uint64_t frames);

private:
    void buildPhases(const std::vector<double>& kernel, int64_t offset);
    bool outputReady(int64_t position) const;
    // The weights and input frames of the output at an upsampled position.
    struct FrameTaps {
        const double* weights;
        const double* frames;
        int64_t count;
    };
    static constexpr int64_t kGroup = 4;
    FrameTaps frameTaps(int64_t position) const;
    void writeFrame(uint8_t* to, double left, double right) const;
    void writeFrame(uint8_t* to);
    void writeFourFrames(uint8_t* to);
    void dropConsumedInput();

    int64_t up_ = 1;
    int64_t down_ = 1;
    int64_t offset_ = 0;   // kernel index of the input frame at the output's upsampled position
    int64_t width_ = 0;    // taps per phase (the longest)
    int64_t kernelLength_ = 0;
    int64_t taps_ = 0;
    int32_t depthBits_ = 16;
    std::vector<double> phases_;      // up_ phases of width_ taps, zero-padded
    std::vector<int64_t> phaseTaps_;  // taps of each phase that the kernel really has
    std::vector<double> history_;     // interleaved stereo input frames not yet used up
    int64_t position_ = 0;            // upsampled index of the next output, from history_'s first frame
};
