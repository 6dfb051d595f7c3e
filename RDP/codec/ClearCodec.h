#pragma once
// ClearCodec, the graphics pipeline's lossless codec for text and interface pixels: residual runs,
// bands of vertical bars kept in two caches, subcodec rectangles (raw, NSCodec, palette runs) and
// a glyph cache. One context per surface keeps the caches and the expected sequence number from
// one message to the next.

#include <cstdint>

struct _NSC_CONTEXT;

// One cached array of 32-bit pixels, grown on demand and kept until the context is freed.
struct CLEAR_PIXEL_ENTRY {
    uint32_t size;  // capacity in pixels
    uint32_t count; // pixels held
    uint32_t* pixels;
};

#define CLEARCODEC_GLYPH_ENTRIES 4000
#define CLEARCODEC_VBAR_ENTRIES 32768
#define CLEARCODEC_SHORT_VBAR_ENTRIES 16384

struct _CLEAR_CONTEXT {
    bool Compressor;
    _NSC_CONTEXT* nsc;
    uint32_t seqNumber; // expected next; 0 accepts any
    uint32_t* TempBuffer;
    uint32_t TempSize; // bytes
    CLEAR_PIXEL_ENTRY GlyphCache[CLEARCODEC_GLYPH_ENTRIES];
    uint32_t VBarStorageCursor;
    CLEAR_PIXEL_ENTRY VBarStorage[CLEARCODEC_VBAR_ENTRIES];
    uint32_t ShortVBarStorageCursor;
    CLEAR_PIXEL_ENTRY ShortVBarStorage[CLEARCODEC_SHORT_VBAR_ENTRIES];
};
typedef _CLEAR_CONTEXT CLEAR_CONTEXT;

// Null when memory is short (nothing then stays allocated).
CLEAR_CONTEXT* clear_context_new(signed char compressor);
// The expected sequence number and both bar cursors back to 0; the cached pixels stay. 0 for null.
int clear_context_reset(CLEAR_CONTEXT* context);
void clear_context_free(CLEAR_CONTEXT* context);

// Decodes one bitmap into the rectangle (x, y, width, height) of *destination, step bytes a row.
// Pixels are written blue, green, red, X, or red, green, blue, X when bits 16 to 23 of the format
// code are 2. 1 on success, else a negative code (-1001 to -1060) naming the first check that
// failed; pixels drawn before it stay and the caches keep what was stored.
int clear_decompress(CLEAR_CONTEXT* context, unsigned char* bitmap, unsigned int length,
                     unsigned char** destination, unsigned int format, int step, int x, int y, int width,
                     int height);

// The compressing direction is not provided: 1, nothing written.
int clear_compress(CLEAR_CONTEXT* context, const unsigned char* source, unsigned int width,
                   unsigned int height, unsigned char** output, unsigned int* length);
