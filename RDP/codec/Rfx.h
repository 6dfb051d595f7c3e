#pragma once
// RemoteFX: messages of 64 x 64 tiles, each colour component coded through the 5/3 wavelet,
// quantisation by shifts and RLGR. One context decodes messages into tiles and clipping
// rectangles, decoding the tiles on a thread pool of its own; the encoder half cuts a frame into
// tiles and writes the block stream. Header values (sync, codec versions, channels, context) are
// kept in the context from one message to the next.
//
// The stack's registry key "Software\\HRDP\\RemoteFX" may hold "UseThreads" (0: every tile on the
// caller's thread), "MinThreadCount" (the pool starts at least that many workers; default the
// processor count) and "MaxThreadCount".

#include "RDP/codec/RdpPixelFormat.h"
#include "RDP/codec/RfxRlgr.h" // the entropy modes RLGR1 and RLGR3

#include <cstdint>

class wStream;
struct RFX_CONTEXT_PRIV;

#define WBT_SYNC 0xCCC0
#define WBT_CODEC_VERSIONS 0xCCC1
#define WBT_CHANNELS 0xCCC2
#define WBT_CONTEXT 0xCCC3
#define WBT_FRAME_BEGIN 0xCCC4
#define WBT_FRAME_END 0xCCC5
#define WBT_REGION 0xCCC6
#define WBT_EXTENSION 0xCCC7
#define CBT_REGION 0xCAC1
#define CBT_TILESET 0xCAC2
#define CBT_TILE 0xCAC3

#define WF_MAGIC 0xCACCACCA
#define WF_VERSION_1_0 0x0100

// The context's header blocks decoded so far.
#define RFX_DECODED_SYNC 0x00000001
#define RFX_DECODED_CONTEXT 0x00000002
#define RFX_DECODED_VERSIONS 0x00000004
#define RFX_DECODED_CHANNELS 0x00000008
#define RFX_DECODED_HEADERS 0x0000000F

// The encoder's state: header blocks still to be written, or written.
#define RFX_STATE_SEND_HEADERS 2
#define RFX_STATE_SEND_FRAME_DATA 3

struct RFX_RECT {
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
};

struct RFX_TILE {
    uint16_t x; // pixel position of the top-left corner
    uint16_t y;
    uint32_t width; // encoder: the part of the tile the image covers
    uint32_t height;
    uint8_t* data; // decoder: 64 x 64 pixels of 4 bytes, rows of 256; encoder: into the image
    uint32_t scanline; // encoder: the image's row stride
    bool allocated;    // data belongs to the tile
    uint8_t quantIdxY;
    uint8_t quantIdxCb;
    uint8_t quantIdxCr;
    uint16_t xIdx;
    uint16_t yIdx;
    uint16_t YLen;
    uint16_t CbLen;
    uint16_t CrLen;
    // Decoder: into the message being decoded, cleared before it returns. Encoder: into YCbCrData.
    const uint8_t* YData;
    const uint8_t* CbData;
    const uint8_t* CrData;
    uint8_t* YCbCrData; // encoder: the pooled buffer holding the coded streams
};

struct RFX_MESSAGE {
    uint32_t frameIdx;
    uint16_t numRects;
    RFX_RECT* rects;
    bool freeRects;
    uint16_t numTiles;
    RFX_TILE** tiles;
    uint32_t numQuant;
    uint32_t* quantVals; // encoder: the context's table, not owned
    uint32_t tilesDataSize;
    bool freeArray; // an element of an array made by rfx_encode_messages
};

struct RFX_CONTEXT {
    uint32_t state;
    bool encoder;
    uint16_t flags;
    uint16_t properties;
    uint16_t width;
    uint16_t height;
    uint32_t mode; // RLGR1 or RLGR3
    uint32_t version;
    uint32_t codec_id;
    uint32_t codec_version;
    RDP_PIXEL_FORMAT pixel_format;
    uint8_t bits_per_pixel;
    const uint8_t* palette; // 3-byte entries (red, green, blue), not owned; encoder formats 6 and 7
    uint32_t frameIdx;
    uint8_t numQuant;
    uint32_t* quants; // numQuant sets of ten factors: LL3 LH3 HL3 HH3 LH2 HL2 HH2 LH1 HL1 HH1
    uint8_t quantIdxY;
    uint8_t quantIdxCb;
    uint8_t quantIdxCr;
    uint32_t decodedHeaderBlocks;
    void (*dequantise_op)(int16_t* coefficients, const uint32_t* quantisation);
    void (*quantise_op)(int16_t* coefficients, const uint32_t* quantisation);
    void (*dwt_inverse_op)(int16_t* buffer, int16_t* scratch);
    void (*dwt_forward_op)(int16_t* buffer, int16_t* scratch);
    RFX_CONTEXT_PRIV* priv;
};

RFX_CONTEXT* rfx_context_new(bool encoder);
void rfx_context_free(RFX_CONTEXT* context);
// Width and height of the frames to come, the header blocks written again by the encoder's next
// message and the frame index back to 0. False for a null context.
bool rfx_context_reset(RFX_CONTEXT* context, uint32_t width, uint32_t height);
void rfx_context_set_pixel_format(RFX_CONTEXT* context, RDP_PIXEL_FORMAT format);

// The decoder: a message of decoded tiles in the context's pixel format (rows of 256 bytes) and
// the frame's clipping rectangles, or null with a warning on standard error. The caller frees it
// with rfx_message_free on the same context.
RFX_MESSAGE* rfx_process_message(RFX_CONTEXT* context, const uint8_t* data, uint32_t length);
void rfx_message_free(RFX_CONTEXT* context, RFX_MESSAGE* message);
uint16_t rfx_message_get_tile_count(RFX_MESSAGE* message);
RFX_TILE* rfx_message_get_tile(RFX_MESSAGE* message, int index);
uint16_t rfx_message_get_rect_count(RFX_MESSAGE* message);
RFX_RECT* rfx_message_get_rect(RFX_MESSAGE* message, int index);

// The encoder. data is a width x height image in the context's pixel format, scanline bytes a
// row; rects the changed area. Null when nothing can be encoded.
RFX_MESSAGE* rfx_encode_message(RFX_CONTEXT* context, const RFX_RECT* rects, int numRects, const uint8_t* data,
                                int width, int height, int scanline);
// The same cut into messages whose tile data stay within maxDataSize - 1024 bytes (a larger tile
// alone in one). Each element goes to rfx_message_free, then the array to free().
RFX_MESSAGE* rfx_encode_messages(RFX_CONTEXT* context, const RFX_RECT* rects, int numRects, const uint8_t* data,
                                 int width, int height, int scanline, int* numMessages, int maxDataSize);
// Appends the message's blocks (the header blocks first when they are due); false when a tile
// entry is missing or the stream cannot grow.
bool rfx_write_message(RFX_CONTEXT* context, wStream* s, const RFX_MESSAGE* message);
bool rfx_compose_message(RFX_CONTEXT* context, wStream* s, const RFX_RECT* rects, int numRects,
                         const uint8_t* data, int width, int height, int scanline);

// One tile: the decoder's (1, or -1 when no buffer can be had) and the encoder's (false likewise).
int rfx_decode_tile(RFX_CONTEXT* context, RFX_TILE* tile, uint8_t* destination, int destinationStep);
bool rfx_encode_tile(RFX_CONTEXT* context, RFX_TILE* tile);

// The portable quantisation routines of the operation slots: each band shifted left by its factor
// less one, and the encoder's rounding shifts.
void rfx_dequantise(int16_t* coefficients, const uint32_t* quantisation);
void rfx_quantise(int16_t* coefficients, const uint32_t* quantisation);
