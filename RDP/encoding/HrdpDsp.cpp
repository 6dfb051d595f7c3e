/*
 * Converts 16-bit PCM to and from two block-based ADPCM formats and resamples audio, reached
 * through function pointers that hrdp_dsp_context_new stores in the context. Each codec call
 * checks the block shape, grows the shared ADPCM buffer, then walks the input block by block. Both
 * encoders run the matching nibble decoder after choosing a nibble, so their state follows what a
 * decoder will reconstruct. Encoding and decoding share one buffer and one predictor state per
 * context, so a source must not point into that buffer, and an encode starts from the state the
 * previous call left.
 */
#include "RDP/encoding/HrdpDsp.h"

#include <cstdlib>
#include <cstring>

namespace {

// Quantiser steps, indexed 0 to 88; clampIndex keeps the stored index within these 89 entries.
const int16_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Change of step index for each nibble. Bit 3 is the sign, so both halves are equal: small
// magnitudes (0 to 3) lower the step, large ones raise it by up to 8 places.
const int8_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Weights of the last and the second-last sample, in 256ths; a block header picks the pair, so its
// index must be 0 to 6.
const int kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
constexpr int32_t kMsMaximumDelta = 1 << 20;
// Delta factors in 256ths, indexed by the raw nibble: 230 shrinks the delta, 768 triples it. Entry
// 8 belongs to the value -8, the largest magnitude.
const int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

int16_t clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
int16_t clampIndex(int v) { return int16_t(v < 0 ? 0 : (v > 88 ? 88 : v)); }

// Little-endian and bytewise, so the pointer needs no alignment.
int16_t read16(const BYTE* p) { return int16_t(p[0] | p[1] << 8); }
void write16(BYTE* p, int16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(uint16_t(v) >> 8);
}

// Room for `need` bytes in a growing buffer (the need plus 1024 when it grows).
bool reserve(BYTE** buffer, uint32_t* capacity, uint64_t need)
{
    if (need <= *capacity) return true;
    // Checked in 64 bits, before the sum is narrowed to the 32-bit capacity.
    if (need + 1024 > UINT32_MAX) return false;
    auto* grown = static_cast<BYTE*>(realloc(*buffer, size_t(need + 1024)));
    // A failed realloc leaves the old block alive, so buffer and capacity stay untouched and still
    // match.
    if (!grown) return false;
    *buffer = grown;
    *capacity = uint32_t(need + 1024);
    return true;
}

// Accepting a shape also proves blockSize positive, which the block loops need to advance and the
// encoders need for their modulo.
bool validShape(int size, int channels, int blockSize, int headerPerChannel)
{
    return size >= 0 && (channels == 1 || channels == 2) && blockSize >= headerPerChannel * channels;
}

// A decode's block shape checked and its output sized: two samples a nibble, so four bytes out
// an input byte, the most any block gives.
bool startDecode(HRDP_DSP_CONTEXT* context, int size, int channels, int blockSize, int headerPerChannel)
{
    return validShape(size, channels, blockSize, headerPerChannel) &&
           reserve(&context->adpcm_buffer, &context->adpcm_maxlength, uint64_t(size) * 4);
}

// An encode's block shape checked and its output sized: a nibble a sample, plus a block's headers.
bool startEncode(HRDP_DSP_CONTEXT* context, int size, int channels, int blockSize, int headerPerChannel)
{
    return validShape(size, channels, blockSize, headerPerChannel) &&
           reserve(&context->adpcm_buffer, &context->adpcm_maxlength, uint64_t(size) / 2 + uint64_t(blockSize) + 16);
}

// The 16-bit samples a decode appends to its output.
struct SampleWriter {
    // Does no bounds check of its own: the decoders call startDecode first, which reserves the
    // space that put relies on.
    BYTE* out;
    size_t written = 0;
    void put(int16_t sample)
    {
        write16(out + written, sample);
        written += 2;
    }
};

// --- IMA ADPCM -------------------------------------------------------------------------------

int16_t imaDecodeNibble(HRDP_ADPCM_STATE* s, int channel, uint8_t nibble)
{
    // The nibble's low three bits add a whole, a half and a quarter step to a fixed eighth. With
    // last sample 0, index 0 (step 7) and nibble 5, diff is 0 + 1 + 7 = 8, so the sample becomes 8
    // and the index 4. The step is read before the index moves, because the new index applies to
    // the next nibble.
    const int step = kImaStepTable[s->imaStepIndex[channel]];
    int diff = step >> 3;
    if (nibble & 1) diff += step >> 2;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 4) diff += step;
    if (nibble & 8) diff = -diff;
    s->imaLastSample[channel] = clamp16(s->imaLastSample[channel] + diff);
    s->imaStepIndex[channel] = clampIndex(s->imaStepIndex[channel] + kImaIndexTable[nibble]);
    return s->imaLastSample[channel];
}

// Finds the magnitude greedily, comparing the difference with the step, its half and its quarter.
// With step 16, last sample 0 and sample -21, the sign bit is set, 21 takes the whole step, the
// remaining 5 skips 8 but takes 4, and the nibble is 13.
uint8_t imaEncodeSample(HRDP_ADPCM_STATE* s, int channel, int16_t sample)
{
    int step = kImaStepTable[s->imaStepIndex[channel]];
    int diff = sample - s->imaLastSample[channel];
    uint8_t nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    for (uint8_t bit = 4; bit; bit >>= 1, step >>= 1) {
        if (diff >= step) {
            nibble |= bit;
            diff -= step;
        }
    }
    // Updates the state with the reconstructed sample, not the true one (-22 for the -21 above),
    // so quantisation errors are corrected by the next nibble instead of adding up.
    imaDecodeNibble(s, channel, nibble);
    return nibble;
}

BOOL imaDecode(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize)
{
    if (!startDecode(context, size, channels, blockSize, 4)) return FALSE;
    HRDP_ADPCM_STATE* s = &context->adpcm;
    SampleWriter pcm{context->adpcm_buffer};
    for (int block = 0; block < size; block += blockSize) {
        const int end = block + blockSize < size ? block + blockSize : size;
        if (end - block < 4 * channels) break; // a header cut short
        const BYTE* p = src + block;
        for (int c = 0; c < channels; c++, p += 4) {
            // The header replaces the channel's state, so a block decodes without the blocks
            // before it.
            s->imaLastSample[c] = read16(p);
            // The index byte can hold up to 255; unclamped it would read past the step table.
            s->imaStepIndex[c] = clampIndex(p[2]);
            pcm.put(s->imaLastSample[c]);
        }
        // Data comes in 4-byte words per channel, 8 samples each; a word cut short is not data.
        if (channels == 1) {
            for (; p + 4 <= src + end; p += 4) {
                for (int k = 0; k < 4; k++) {
                    // The low nibble is the earlier sample.
                    pcm.put(imaDecodeNibble(s, 0, p[k] & 0x0F));
                    pcm.put(imaDecodeNibble(s, 0, p[k] >> 4));
                }
            }
            continue;
        }
        // Stereo: 4 bytes of the left channel, then 4 of the right, 8 samples each.
        for (; p + 8 <= src + end; p += 8) {
            // Each channel's eight samples are decoded from its own word first, then interleaved,
            // since the output alternates left and right.
            int16_t samples[2][8];
            for (int c = 0; c < 2; c++) {
                for (int k = 0; k < 4; k++) {
                    samples[c][2 * k] = imaDecodeNibble(s, c, p[4 * c + k] & 0x0F);
                    samples[c][2 * k + 1] = imaDecodeNibble(s, c, p[4 * c + k] >> 4);
                }
            }
            for (int k = 0; k < 8; k++) {
                pcm.put(samples[0][k]);
                pcm.put(samples[1][k]);
            }
        }
    }
    // Set only on success; after FALSE it still describes an earlier result.
    context->adpcm_size = uint32_t(pcm.written);
    return TRUE;
}

BOOL imaEncode(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize)
{
    // Blocks hold whole data units (a 4-byte word per channel) after their header.
    if (!startEncode(context, size, channels, blockSize, 4) || (blockSize - 4 * channels) % (4 * channels) != 0) {
        return FALSE;
    }
    HRDP_ADPCM_STATE* s = &context->adpcm;
    BYTE* out = context->adpcm_buffer;
    size_t written = 0;
    // Bytes that do not make up a whole frame at the end are ignored.
    const int frames = size / (2 * channels);
    const int group = 8; // frames per data unit: a 4-byte word per channel
    int frame = 0;
    while (frame < frames) {
        // The output position alone marks a new block. This works because a block is a header plus
        // whole units, so the count lands exactly on each multiple of blockSize.
        if (written % size_t(blockSize) == 0) {
            // The block's first frame is its header sample.
            for (int c = 0; c < channels; c++) {
                s->imaLastSample[c] = read16(src + 2 * (size_t(frame) * channels + c));
                write16(out + written, s->imaLastSample[c]);
                // The step index carries on from the previous block, so the quantiser need not
                // adapt afresh; storing it lets a decoder start here.
                out[written + 2] = BYTE(s->imaStepIndex[c]);
                out[written + 3] = 0;
                written += 4;
            }
            frame++;
            // Back to the top, since a block of header size is already full.
            continue;
        }
        // Up to seven frames are dropped here. For mono with 256-byte blocks, 100 frames give 1
        // header frame and 12 units of 8, so 3 frames are not encoded.
        if (frames - frame < group) break; // too few frames left for a whole unit
        for (int k = 0; k < group; k++, frame++) {
            for (int c = 0; c < channels; c++) {
                const uint8_t nibble = imaEncodeSample(s, c, read16(src + 2 * (size_t(frame) * channels + c)));
                // Each channel fills its own 4-byte word: channel 1, frame 5 goes to byte 4 + 2 =
                // 6 of the unit.
                BYTE& byte = out[written + size_t(4 * c + k / 2)];
                // The even frame assigns the whole byte, clearing what the reused buffer held,
                // before the odd frame adds its high nibble.
                byte = k % 2 ? BYTE(byte | nibble << 4) : nibble;
            }
        }
        written += size_t(4 * channels);
    }
    context->adpcm_size = uint32_t(written);
    return TRUE;
}

// --- Microsoft ADPCM -------------------------------------------------------------------------

// The prediction from the last two samples, divided by 256 rounding down (an arithmetic shift),
// as wave-file decoders compute it: rounding toward zero instead drifts from them within a block.
int predict(const HRDP_ADPCM_STATE* s, int channel)
{
    // Pair 1 is {512, -256}, a straight line through both samples: 100 after 90 predicts 110. With
    // {240, 0} and a last sample of -1, the shift gives -1, where a division would give 0.
    const int* coefficient = kMsCoefficients[s->msPredictor[channel]];
    return (s->msSample1[channel] * coefficient[0] + s->msSample2[channel] * coefficient[1]) >> 8;
}

int16_t msDecodeNibble(HRDP_ADPCM_STATE* s, int channel, uint8_t nibble)
{
    // The nibble is a 4-bit two's complement number: 7 stays 7, 8 means -8 and 15 means -1.
    const int signedNibble = nibble & 8 ? int(nibble) - 16 : int(nibble);
    const int predicted = predict(s, channel);
    const int16_t sample = clamp16(predicted + signedNibble * s->msDelta[channel]);
    // The last sample must move down before it is overwritten, and both only after predict has
    // read them.
    s->msSample2[channel] = s->msSample1[channel];
    s->msSample1[channel] = sample;
    // A delta past 2^20 saturates every sample it scales; capped there, hostile headers cannot
    // grow it past the integer's range.
    const int64_t delta = int64_t(kMsAdaptation[nibble]) * s->msDelta[channel] / 256;
    // The floor of 16 also keeps msEncodeSample from dividing by zero. From 16, nibble 0 gives 230
    // * 16 / 256 = 14, raised to 16, while nibble 8 gives 48.
    s->msDelta[channel] = int32_t(delta < 16 ? 16 : (delta > kMsMaximumDelta ? kMsMaximumDelta : delta));
    return sample;
}

uint8_t msEncodeSample(HRDP_ADPCM_STATE* s, int channel, int16_t sample)
{
    const int predicted = predict(s, channel);
    const int delta = s->msDelta[channel];
    const int difference = sample - predicted;
    int nibble = difference / delta;
    const int remainder = difference % delta;
    // Rounds the quotient to the nearest, ties toward zero: with delta 16, a difference of 41
    // gives 3 and 40 gives 2.
    if (2 * (remainder < 0 ? -remainder : remainder) > delta) nibble += difference < 0 ? -1 : 1;
    nibble = nibble < -8 ? -8 : (nibble > 7 ? 7 : nibble);
    const uint8_t bits = uint8_t(nibble & 0x0F);
    // Advances prediction and delta exactly as a decoder will on reading this nibble.
    msDecodeNibble(s, channel, bits);
    return bits;
}

BOOL msDecode(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize)
{
    if (!startDecode(context, size, channels, blockSize, 7)) return FALSE;
    HRDP_ADPCM_STATE* s = &context->adpcm;
    SampleWriter pcm{context->adpcm_buffer};
    for (int block = 0; block < size; block += blockSize) {
        const int end = block + blockSize < size ? block + blockSize : size;
        if (end - block < 7 * channels) break; // a header cut short
        const BYTE* p = src + block;
        for (int c = 0; c < channels; c++) {
            // Refused before the index can reach the coefficient table. Earlier blocks may already
            // have been written, so the output counts only when the call returns TRUE.
            if (p[c] > 6) return FALSE; // seven coefficient pairs
            s->msPredictor[c] = p[c];
            // Fields are grouped by kind, not by channel: in stereo the predictors are at bytes 0
            // and 1, the deltas at 2, the newer samples at 6 and the older at 10.
            s->msDelta[c] = read16(p + channels + 2 * c);
            s->msSample1[c] = read16(p + 3 * channels + 2 * c);
            s->msSample2[c] = read16(p + 5 * channels + 2 * c);
        }
        // msSample2 is the older sample, so it comes out first.
        for (int c = 0; c < channels; c++) pcm.put(s->msSample2[c]);
        for (int c = 0; c < channels; c++) pcm.put(s->msSample1[c]);
        for (p += 7 * channels; p < src + end; p++) {
            pcm.put(msDecodeNibble(s, 0, *p >> 4));
            // In mono, channels - 1 is 0 and both nibbles continue the one channel; in stereo the
            // high nibble is left and the low one right.
            pcm.put(msDecodeNibble(s, channels - 1, *p & 0x0F));
        }
    }
    context->adpcm_size = uint32_t(pcm.written);
    return TRUE;
}

BOOL msEncode(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize)
{
    if (!startEncode(context, size, channels, blockSize, 7)) return FALSE;
    HRDP_ADPCM_STATE* s = &context->adpcm;
    BYTE* out = context->adpcm_buffer;
    size_t written = 0;
    // Counts samples of all channels together, so i below advances by two frames per header and
    // two samples per byte.
    const int samples = size / 2;
    const int16_t* in = reinterpret_cast<const int16_t*>(src);
    auto sample = [&](int i) { return read16(reinterpret_cast<const BYTE*>(in + i)); };
    int i = 0;
    while (i < samples) {
        if (written % size_t(blockSize) == 0) {
            // A header needs two frames; fewer are left out of the output.
            if (samples - i < 2 * channels) break;
            for (int c = 0; c < channels; c++) {
                // A new context has a zero delta, which msEncodeSample could not divide by.
                if (s->msDelta[c] < 16) s->msDelta[c] = 16;
                if (s->msPredictor[c] > 6) s->msPredictor[c] = 0;
                // The earlier frame goes to msSample2 and the later to msSample1, matching the
                // order in which msDecode outputs them.
                s->msSample2[c] = sample(i + c);
                s->msSample1[c] = sample(i + channels + c);
                out[written + size_t(c)] = s->msPredictor[c];
                write16(out + written + size_t(channels + 2 * c), clamp16(s->msDelta[c]));
                write16(out + written + size_t(3 * channels + 2 * c), s->msSample1[c]);
                write16(out + written + size_t(5 * channels + 2 * c), s->msSample2[c]);
            }
            written += size_t(7 * channels);
            i += 2 * channels;
            continue;
        }
        if (samples - i < 2) break;
        const uint8_t high = msEncodeSample(s, 0, sample(i));
        const uint8_t low = msEncodeSample(s, channels - 1, sample(i + 1));
        out[written++] = BYTE(high << 4 | low);
        i += 2;
    }
    context->adpcm_size = uint32_t(written);
    return TRUE;
}

// --- Resampling ------------------------------------------------------------------------------

BOOL resampleAudio(HRDP_DSP_CONTEXT* context, const BYTE* src, int bytesPerSample, uint32_t srcChannels,
                   uint32_t srcRate, int srcFrames, uint32_t dstChannels, uint32_t dstRate)
{
    // A zero dstRate is not listed because it makes frames 0, which returns before the division by
    // dstRate.
    if (bytesPerSample <= 0 || srcChannels == 0 || dstChannels == 0 || srcRate == 0 || srcFrames <= 0) return FALSE;
    const uint64_t frames = uint64_t(srcFrames) * dstRate / srcRate;
    const uint64_t srcFrameBytes = uint64_t(bytesPerSample) * srcChannels;
    const uint64_t dstFrameBytes = uint64_t(bytesPerSample) * dstChannels;
    if (frames == 0 || !reserve(&context->resampled_buffer, &context->resampled_maxlength, frames * dstFrameBytes)) {
        return FALSE;
    }
    const uint64_t last = uint64_t(srcFrames) - 1;
    for (uint64_t i = 0; i < frames; i++) {
        // The nearer of the two source frames around the exact position (the lower on a tie).
        const uint64_t scaled = i * srcRate;
        uint64_t j = scaled / dstRate;
        const uint64_t fraction = scaled % dstRate;
        // From 8000 to 12000, output frame 1 lies at 0.67 and takes source frame 1, while frame 2
        // lies at 1.33 and also takes 1. The test against last keeps the end from rounding past
        // the input.
        if (j < last && 2 * fraction > dstRate) j++;
        if (j > last) j = last;
        const BYTE* from = src + j * srcFrameBytes;
        BYTE* to = context->resampled_buffer + i * dstFrameBytes;
        // The modulo maps channels: 16-bit mono to stereo reads bytes 0, 1, 0, 1, and stereo to
        // mono copies just the first channel.
        for (uint64_t b = 0; b < dstFrameBytes; b++) to[b] = from[b % srcFrameBytes];
    }
    context->resampled_frames = uint32_t(frames);
    context->resampled_size = uint32_t(frames * dstFrameBytes);
    return TRUE;
}

} // namespace

HRDP_DSP_CONTEXT* hrdp_dsp_context_new()
{
    // Zeroed memory is a valid start: null buffers with zero capacity make the first reserve
    // allocate, and step index and predictor 0 are in range.
    auto* context = static_cast<HRDP_DSP_CONTEXT*>(calloc(1, sizeof(HRDP_DSP_CONTEXT)));
    if (!context) return nullptr;
    context->resampleAudio = resampleAudio;
    context->imaDecode = imaDecode;
    context->imaEncode = imaEncode;
    context->msDecode = msDecode;
    context->msEncode = msEncode;
    return context;
}

void hrdp_dsp_context_free(HRDP_DSP_CONTEXT* context)
{
    if (!context) return;
    // The buffers go first, as their pointers live in the context; one that was not allocated is
    // null, which free accepts.
    free(context->resampled_buffer);
    free(context->adpcm_buffer);
    free(context);
}
