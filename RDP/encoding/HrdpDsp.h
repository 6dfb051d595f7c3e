#pragma once
// Sound conversion for the audio channels: resampling of 16-bit PCM and the two ADPCM formats of
// the Windows wave family, IMA (DVI) ADPCM and Microsoft ADPCM, block by block as a wave file's
// data chunk holds them. Each operation leaves its output in the context (resampled or ADPCM
// buffer) until the next call of the same kind; the buffers only grow.
//
// Blocks start at every multiple of the block size from the start of the input, so a last block
// cut short decodes as far as it goes. Each block header's samples are output, as a wave file's
// reader expects.

#include "RDP/portability/WinTypes.h"

struct HRDP_DSP_CONTEXT;

struct HRDP_ADPCM_STATE {
    int16_t imaLastSample[2];
    int16_t imaStepIndex[2];
    uint8_t msPredictor[2];
    int32_t msDelta[2];
    int16_t msSample1[2];
    int16_t msSample2[2];
};

struct HRDP_DSP_CONTEXT {
    BYTE* resampled_buffer;
    uint32_t resampled_frames;
    uint32_t resampled_size;
    uint32_t resampled_maxlength;

    BYTE* adpcm_buffer;
    uint32_t adpcm_size;
    uint32_t adpcm_maxlength;

    HRDP_ADPCM_STATE adpcm; // per channel, left first

    // Frames of `bytesPerSample` bytes per channel from `srcRate` to `dstRate`; false when the
    // arguments give no frames or the buffer cannot grow.
    BOOL (*resampleAudio)(HRDP_DSP_CONTEXT* context, const BYTE* src, int bytesPerSample, uint32_t srcChannels,
                          uint32_t srcRate, int srcFrames, uint32_t dstChannels, uint32_t dstRate);
    // False for channel counts other than 1 and 2, a block size too small for its header (or, for
    // IMA encoding, not holding whole 8-byte stereo groups), a Microsoft ADPCM predictor index
    // above 6, or no memory.
    BOOL (*imaDecode)(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize);
    BOOL (*imaEncode)(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize);
    BOOL (*msDecode)(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize);
    BOOL (*msEncode)(HRDP_DSP_CONTEXT* context, const BYTE* src, int size, int channels, int blockSize);
};

HRDP_DSP_CONTEXT* hrdp_dsp_context_new();
void hrdp_dsp_context_free(HRDP_DSP_CONTEXT* context); // null is ignored
