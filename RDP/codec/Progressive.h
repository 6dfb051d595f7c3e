#pragma once
// The graphics pipeline's progressive codec: a surface's content as 64 x 64 tiles, first sent
// coarsely quantised (RLGR1 and the reduce-extrapolate wavelet) and refined later by upgrade
// passes (simplified run-length and raw bits). One context keeps, per surface, every tile with
// its coefficients, signs and bit positions between messages; a decode leaves the message's
// rectangles and the ready tiles of its area in the context.

#include "RDP/codec/Rfx.h" // RFX_RECT

#include <cstdint>

struct wBufferPool;
struct wHashTable;

#define PROGRESSIVE_WBT_SYNC 0xCCC0
#define PROGRESSIVE_WBT_FRAME_BEGIN 0xCCC1
#define PROGRESSIVE_WBT_FRAME_END 0xCCC2
#define PROGRESSIVE_WBT_CONTEXT 0xCCC3
#define PROGRESSIVE_WBT_REGION 0xCCC4
#define PROGRESSIVE_WBT_TILE_SIMPLE 0xCCC5
#define PROGRESSIVE_WBT_TILE_FIRST 0xCCC6
#define PROGRESSIVE_WBT_TILE_UPGRADE 0xCCC7

// Ten band values, in wire order: LL3, HL3, LH3, HH3, HL2, LH2, HH2, HL1, LH1, HH1.
struct RFX_COMPONENT_CODEC_QUANT {
    uint8_t LL3, HL3, LH3, HH3, HL2, LH2, HH2, HL1, LH1, HH1;
};

struct RFX_PROGRESSIVE_CODEC_QUANT {
    uint8_t quality;
    RFX_COMPONENT_CODEC_QUANT yQuantValues;
    RFX_COMPONENT_CODEC_QUANT cbQuantValues;
    RFX_COMPONENT_CODEC_QUANT crQuantValues;
};

struct RFX_PROGRESSIVE_TILE {
    uint16_t blockType;
    uint32_t blockLen;
    uint8_t quantIdxY, quantIdxCb, quantIdxCr;
    uint16_t xIdx, yIdx; // column and row
    uint8_t flags;       // bit 0: the first pass is a difference to the current coefficients
    uint8_t quality;
    uint16_t yLen, cbLen, crLen, tailLen;
    const uint8_t *yData, *cbData, *crData, *tailData;
    uint16_t ySrlLen, yRawLen, cbSrlLen, cbRawLen, crSrlLen, crRawLen;
    const uint8_t *ySrlData, *yRawData, *cbSrlData, *cbRawData, *crSrlData, *crRawData;
    uint32_t x, y, width, height;
    uint8_t* data;    // 64 rows of 256 bytes
    int16_t* current; // the coefficients so far, laid out like a pooled buffer
    uint64_t* sign;   // per component the bits of the values so far that are not zero and that are negative
    uint32_t pass;
    RFX_COMPONENT_CODEC_QUANT yBitPos, cbBitPos, crBitPos;
    RFX_COMPONENT_CODEC_QUANT yQuant, cbQuant, crQuant;
    RFX_COMPONENT_CODEC_QUANT yProgQuant, cbProgQuant, crProgQuant;
};

struct PROGRESSIVE_SURFACE_CONTEXT {
    uint16_t id;
    uint32_t width, height;
    uint32_t gridWidth, gridHeight, gridSize;
    RFX_PROGRESSIVE_TILE* tiles; // row × gridWidth + column
};

struct PROGRESSIVE_BLOCK_REGION {
    uint16_t blockType;
    uint32_t blockLen;
    uint8_t tileSize;
    uint16_t numRects;
    uint8_t numQuant;
    uint8_t numProgQuant;
    uint8_t flags;
    uint16_t numTiles; // after a decode: the tiles of the result
    uint32_t tileDataSize;
    RFX_RECT* rects;
    RFX_COMPONENT_CODEC_QUANT* quantVals;
    RFX_PROGRESSIVE_CODEC_QUANT* quantProgVals;
    RFX_PROGRESSIVE_TILE** tiles;
};

struct _PROGRESSIVE_CONTEXT {
    bool Compressor;
    wBufferPool* bufferPool;
    uint32_t cRects;
    RFX_RECT* rects;
    uint32_t cTiles;
    RFX_PROGRESSIVE_TILE** tiles;
    uint32_t cQuant;
    RFX_COMPONENT_CODEC_QUANT* quantVals;
    uint32_t cProgQuant;
    RFX_PROGRESSIVE_CODEC_QUANT* quantProgVals;
    PROGRESSIVE_BLOCK_REGION region;
    RFX_PROGRESSIVE_CODEC_QUANT quantProgValFull;
    wHashTable* SurfaceContexts; // surface id + 1 to PROGRESSIVE_SURFACE_CONTEXT
    bool redFirst;               // tiles are made red, green, blue, 0xFF
};
typedef _PROGRESSIVE_CONTEXT PROGRESSIVE_CONTEXT;

PROGRESSIVE_CONTEXT* progressive_context_new(signed char compressor);
int progressive_context_reset(PROGRESSIVE_CONTEXT* context); // 1, or 0 for null; changes nothing
void progressive_context_free(PROGRESSIVE_CONTEXT* context);

// 1 when the surface exists (unchanged) or was made; -1 when memory is short.
int progressive_create_surface_context(PROGRESSIVE_CONTEXT* context, unsigned short surfaceId,
                                       unsigned int width, unsigned int height);
int progressive_delete_surface_context(PROGRESSIVE_CONTEXT* context, unsigned short surfaceId);

// Decodes one bitstream for the surface. 1 on success, else a negative code; the rectangles and
// the ready tiles of the message's area are in context->region until the next call. Tiles are
// blue, green, red, 0xFF, or red first when bits 16 to 23 of the format code are 2. The output
// pointer and the geometry arguments are not used.
int progressive_decompress(PROGRESSIVE_CONTEXT* context, unsigned char* bitstream, unsigned int length,
                           unsigned char** output, unsigned int format, int step, int x, int y, int width,
                           int height, unsigned short surfaceId);

// The compressing direction is not provided: 1, nothing written.
int progressive_compress(PROGRESSIVE_CONTEXT* context, const unsigned char* source, unsigned int length,
                         unsigned char** output, unsigned int* outputLength);

// Internals shared by the parser and the tile passes.
int progressive_tile_first_pass(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_BLOCK_REGION* region,
                                RFX_PROGRESSIVE_TILE* tile);
int progressive_tile_upgrade(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_BLOCK_REGION* region,
                             RFX_PROGRESSIVE_TILE* tile);
// The three inverse reduce-extrapolate levels of one component: 4096 coefficients (left as they
// are) to 4096 samples at out, with scratch room for 5500 values.
void progressive_rfx_dwt_2d_inverse(const int16_t* coefficients, int16_t* out, int16_t* scratch);
