#pragma once
// NSCodec: bitmaps as run-length-compressed luma, orange chroma, green chroma and alpha planes,
// with optional chroma subsampling and colour loss. One context decodes a message into a 32-bit
// image it holds (bytes B, G, R, A, rows top down); the encoder half works on the same context.

#include "RDP/codec/RdpPixelFormat.h"

#include <cstdint>

class wStream;
struct wBufferPool;

struct NSC_CONTEXT_PRIV {
    wBufferPool* PlanePool;    // the encoder's message buffers
    uint8_t* PlaneBuffers[5];  // luma, orange chroma, green chroma, alpha, RLE scratch
    uint32_t PlaneBuffersLength;
};

struct _NSC_CONTEXT {
    uint32_t OrgByteCount[4]; // the bytes each plane holds once decoded
    uint16_t bpp;
    uint16_t width;
    uint16_t height;
    uint8_t* BitmapData; // width × height × 4 bytes, 16 spare beyond
    uint32_t BitmapDataLength;
    RDP_PIXEL_FORMAT pixel_format;
    uint8_t* Planes; // the first plane inside the message being decoded
    uint32_t PlaneByteCount[4];
    uint32_t ColorLossLevel;
    uint32_t ChromaSubsamplingLevel;
    uint8_t* palette; // 3-byte entries, for the palette formats of the encoder
    void (*decode)(_NSC_CONTEXT* context);
    void (*encode)(_NSC_CONTEXT* context, const uint8_t* bmpdata, int rowstride);
    NSC_CONTEXT_PRIV* priv;
};
typedef _NSC_CONTEXT NSC_CONTEXT;

struct _NSC_MESSAGE {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    const uint8_t* data;
    uint32_t scanline;
    uint8_t* PlaneBuffer; // pooled, holds the five planes below
    uint32_t MaxPlaneSize;
    uint8_t* PlaneBuffers[5];
    uint32_t OrgByteCount[4];
    uint32_t PlaneByteCount[4];
    uint32_t ColorLossLevel;
    uint32_t ChromaSubsamplingLevel;
};
typedef _NSC_MESSAGE NSC_MESSAGE;

NSC_CONTEXT* nsc_context_new();
int nsc_context_reset(NSC_CONTEXT* context, unsigned int width, unsigned int height);
void nsc_context_set_pixel_format(NSC_CONTEXT* context, RDP_PIXEL_FORMAT format);
void nsc_context_free(NSC_CONTEXT* context);

// 1 after decoding. A negative code for a message that cannot be decoded whole: shorter than its
// header, planes past its end, a run past a plane, a colour loss level outside 1 to 7 or memory
// short; the bitmap buffer then keeps what it held and the caller drops the bitmap.
int nsc_process_message(NSC_CONTEXT* context, unsigned short bpp, unsigned short width, unsigned short height,
                        const unsigned char* data, unsigned int length);

// The encoder.
void nsc_compose_message(NSC_CONTEXT* context, wStream* s, const uint8_t* data, int width, int height,
                         int scanline);
NSC_MESSAGE* nsc_encode_messages(NSC_CONTEXT* context, const uint8_t* data, int x, int y, int width, int height,
                                 int scanline, int* numMessages, int maxDataSize);
int nsc_write_message(NSC_CONTEXT* context, wStream* s, NSC_MESSAGE* message);
int nsc_message_free(NSC_CONTEXT* context, NSC_MESSAGE* message);

// Shared by both halves: the plane sizes of an image, and growing the context's plane buffers.
void nsc_plane_sizes(uint32_t width, uint32_t height, bool subsampling, uint32_t sizes[4]);
bool nsc_grow_plane_buffers(NSC_CONTEXT* context, uint32_t length);
