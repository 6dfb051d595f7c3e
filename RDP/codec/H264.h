#pragma once
// H.264 of the graphics pipeline: AVC420 (one 4:2:0 stream and the rectangles it changed) and
// AVC444 (a main and an auxiliary 4:2:0 stream that together carry full chroma), decoded by
// OpenH264 and converted to 32-bit pixels (bytes blue, green, red, 0xFF) through the primitives.
// The encoding direction serves tests only: the client never makes a compressor context.

#include "RDP/codec/Region16.h" // _RECTANGLE_16

#include <cstdint>

struct _H264_CONTEXT;

// A back end: name and operations on one context; decode fills frame slot `slot` (0 main, 1
// auxiliary) from one bitstream: 1 with a picture, 0 when none is ready yet, or a negative code.
struct H264_CONTEXT_SUBSYSTEM {
    const char* name;
    int (*Init)(_H264_CONTEXT* h264);
    void (*Uninit)(_H264_CONTEXT* h264);
    int (*Decompress)(_H264_CONTEXT* h264, const uint8_t* data, uint32_t length, uint32_t slot);
    int (*Compress)(_H264_CONTEXT* h264, uint32_t slot, const uint8_t** data, uint32_t* length);
};

struct _H264_CONTEXT {
    int8_t Compressor;
    uint32_t width;
    uint32_t height;
    uint32_t RateControlMode; // 0 variable bit rate, 1 constant quantiser
    uint32_t BitRate;
    float FrameRate;
    uint32_t QP;
    uint32_t NumberOfThreads;
    uint32_t iStride[2][3];  // per frame slot: Y, U, V strides
    uint8_t* pYUVData[2][3]; // into the decoder's own frame buffers, valid until the next decode
    uint32_t iFrameWidth[2]; // per frame slot: the decoded picture's size
    uint32_t iFrameHeight[2];
    uint32_t iYUV444Size[3]; // the 4:4:4 frame, owned by the context
    uint32_t iYUV444Stride[3];
    uint8_t* pYUV444Data[3];
    uint32_t numSystemData;
    void* pSystemData; // the back end's per-instance data
    const H264_CONTEXT_SUBSYSTEM* subsystem;
};
typedef _H264_CONTEXT H264_CONTEXT;

// Null when the OpenH264 decoder (or, for a compressor, encoder) cannot be made.
H264_CONTEXT* h264_context_new(signed char compressor);
int h264_context_reset(H264_CONTEXT* h264, unsigned int width, unsigned int height); // 1, or 0 for null
void h264_context_free(H264_CONTEXT* h264);

// 1 on success (also when the stream gave no picture yet: nothing drawn); -1001 for a null
// context; -1002 when a rectangle is outside the surface, the destination or the decoded frame
// (rectangles before it stay drawn); a decoder code (-2001 to -2005) otherwise. The format code
// is not read.
int avc420_decompress(H264_CONTEXT* h264, unsigned char* data, unsigned int length,
                      unsigned char* destination, unsigned int format, unsigned int step, unsigned int width,
                      unsigned int height, _RECTANGLE_16* rects, unsigned int numRects);

// codec 0: main then auxiliary stream; 1: main only; 2: the given stream and rectangles are the
// auxiliary view; other codes give -1. Codes as for avc420_decompress; -1001 also for null main
// rectangles, bitstream or destination.
int avc444_decompress(H264_CONTEXT* h264, unsigned char codec, _RECTANGLE_16* mainRects,
                      unsigned int numMainRects, unsigned char* mainData, unsigned int mainLength,
                      _RECTANGLE_16* auxRects, unsigned int numAuxRects, unsigned char* auxData,
                      unsigned int auxLength, unsigned char* destination, unsigned int format,
                      unsigned int step, unsigned int width, unsigned int height);

// Encodes a width x height picture of 32-bit pixels (bytes blue, green, red, X); the bitstream
// belongs to the encoder until the next call. 1, or a negative code.
int avc420_compress(H264_CONTEXT* h264, unsigned char* source, unsigned int format, unsigned int step,
                    unsigned int width, unsigned int height, unsigned char** data, unsigned int* length);
int avc444_compress(H264_CONTEXT* h264); // not provided: -1

// The back ends.
extern const H264_CONTEXT_SUBSYSTEM g_Subsystem_dummy;
extern const H264_CONTEXT_SUBSYSTEM g_Subsystem_OpenH264;
