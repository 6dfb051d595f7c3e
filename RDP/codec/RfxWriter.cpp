// The RemoteFX block stream of an encoded message: the header blocks when they are due, then the
// frame begin, region, tile set and frame end blocks. All integers are little-endian.

#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/wStream.h"

#include <cstdlib>

namespace {

// Turns one encoded message into a run of length-prefixed blocks. rfx_write_message drives the
// static helpers in wire order, and context->state decides whether the header blocks go out first.
// Each block's length is computed before its body is written, so a field added to a body must also
// be added to its length and to the room reserved for it. A false return from any step stops the
// message, and bytes already put stay in the stream.
uint16_t contextProperties(const RFX_CONTEXT* context)
{
    uint16_t entropy = context->mode == RLGR1 ? 1 : 4;
    // Only the low three flag bits get through. With flags 0, RLGR1 gives 0x2228 and any other
    // mode gives 0x2828.
    return uint16_t((context->flags & 0x07) | (1 << 3) | (1 << 5) | (entropy << 9) | (1 << 13));
}

// length counts the whole block, these six bytes included: the sync block's 12 is 6 + 4 + 2.
void putBlockHeader(wStream* s, uint16_t type, uint32_t length)
{
    ws_put_u16(s, type);
    ws_put_u32(s, length);
}

void putChannelHeader(wStream* s, uint8_t channelId)
{
    ws_put_u8(s, 1); // codecId
    ws_put_u8(s, channelId);
}

bool writeHeaders(RFX_CONTEXT* context, wStream* s)
{
    if (!s->ensureRemainingCapacity(12 + 13 + 10 + 12)) return false;
    putBlockHeader(s, WBT_SYNC, 12);
    ws_put_u32(s, WF_MAGIC);
    ws_put_u16(s, WF_VERSION_1_0);

    putBlockHeader(s, WBT_CONTEXT, 13);
    putChannelHeader(s, 0xFF);
    ws_put_u8(s, 0);       // ctxId
    ws_put_u16(s, 0x0040); // tileSize
    ws_put_u16(s, contextProperties(context));

    putBlockHeader(s, WBT_CODEC_VERSIONS, 10);
    ws_put_u8(s, 1); // numCodecs
    ws_put_u8(s, 1); // codecId
    ws_put_u16(s, WF_VERSION_1_0);

    putBlockHeader(s, WBT_CHANNELS, 12);
    ws_put_u8(s, 1); // numChannels
    ws_put_u8(s, 0); // channelId
    ws_put_u16(s, context->width);
    ws_put_u16(s, context->height);
    return true;
}

bool writeFrameBeginAndRegion(wStream* s, const RFX_MESSAGE* message)
{
    // 15 is 6 + 2 for the two headers, 3 for flags and count, and 4 for the trailing type and tile
    // set count; three rectangles give 39.
    uint32_t regionLen = 15u + 8u * message->numRects;
    if (!s->ensureRemainingCapacity(14 + regionLen)) return false;
    putBlockHeader(s, WBT_FRAME_BEGIN, 14);
    putChannelHeader(s, 0);
    ws_put_u32(s, message->frameIdx);
    ws_put_u16(s, 1); // numRegions

    putBlockHeader(s, WBT_REGION, regionLen);
    putChannelHeader(s, 0);
    ws_put_u8(s, 1); // regionFlags
    ws_put_u16(s, message->numRects);
    for (uint16_t i = 0; i < message->numRects; i++) {
        const RFX_RECT& r = message->rects[i];
        ws_put_u16(s, r.x);
        ws_put_u16(s, r.y);
        ws_put_u16(s, r.width);
        ws_put_u16(s, r.height);
    }
    ws_put_u16(s, CBT_REGION);
    ws_put_u16(s, 1); // numTilesets
    return true;
}

bool writeTile(wStream* s, const RFX_TILE* tile)
{
    // 19 is the 6-byte header, three quant indexes and five 16-bit fields; a tile has no channel
    // header.
    uint32_t blockLen = 19u + tile->YLen + tile->CbLen + tile->CrLen;
    if (!s->ensureRemainingCapacity(blockLen)) return false;
    putBlockHeader(s, CBT_TILE, blockLen);
    ws_put_u8(s, tile->quantIdxY);
    ws_put_u8(s, tile->quantIdxCb);
    ws_put_u8(s, tile->quantIdxCr);
    ws_put_u16(s, tile->xIdx);
    ws_put_u16(s, tile->yIdx);
    ws_put_u16(s, tile->YLen);
    ws_put_u16(s, tile->CbLen);
    ws_put_u16(s, tile->CrLen);
    ws_put_bytes(s, tile->YData, tile->YLen);
    ws_put_bytes(s, tile->CbData, tile->CbLen);
    ws_put_bytes(s, tile->CrData, tile->CrLen);
    return true;
}

bool writeTileSet(RFX_CONTEXT* context, wStream* s, const RFX_MESSAGE* message)
{
    uint32_t numQuant = message->numQuant;
    if (!s->ensureRemainingCapacity(22 + 5 * numQuant)) return false;
    // Nothing here adds up the tiles, so tilesDataSize must already equal the sum of their block
    // lengths, 19-byte tile headers included. The reservation above leaves the tiles out because
    // writeTile makes its own.
    putBlockHeader(s, WBT_EXTENSION, 22 + 5 * numQuant + message->tilesDataSize);
    putChannelHeader(s, 0);
    ws_put_u16(s, CBT_TILESET);
    ws_put_u16(s, 0); // idx
    ws_put_u16(s, context->properties);
    ws_put_u8(s, uint8_t(numQuant));
    ws_put_u8(s, 64); // tileSize
    ws_put_u16(s, message->numTiles);
    ws_put_u32(s, message->tilesDataSize);
    for (uint32_t i = 0; i < numQuant * 5; i++) {
        // Ten values pack into five bytes per quant set, the first of each pair in the low nibble:
        // 6 then 7 gives 0x76.
        const uint32_t* q = message->quantVals + 2 * i;
        ws_put_u8(s, uint8_t((q[0] & 0x0F) | ((q[1] & 0x0F) << 4)));
    }
    for (uint16_t i = 0; i < message->numTiles; i++)
        if (!message->tiles[i] || !writeTile(s, message->tiles[i])) return false;
    return true;
}

} // namespace

bool rfx_write_message(RFX_CONTEXT* context, wStream* s, const RFX_MESSAGE* message)
{
    if (!context || !s || !message) return false;
    if (context->state == RFX_STATE_SEND_HEADERS) {
        if (!writeHeaders(context, s)) return false;
        // Moves on only after the headers are written, so a failed reservation leaves them due for
        // the next message.
        context->state = RFX_STATE_SEND_FRAME_DATA;
    }
    if (!writeFrameBeginAndRegion(s, message) || !writeTileSet(context, s, message)) return false;
    if (!s->ensureRemainingCapacity(8)) return false;
    putBlockHeader(s, WBT_FRAME_END, 8);
    putChannelHeader(s, 0);
    ws_close_pdu(s);
    return true;
}

bool rfx_compose_message(RFX_CONTEXT* context, wStream* s, const RFX_RECT* rects, int numRects,
                         const uint8_t* data, int width, int height, int scanline)
{
    RFX_MESSAGE* message = rfx_encode_message(context, rects, numRects, data, width, height, scanline);
    if (!message) return false;
    bool ok = rfx_write_message(context, s, message);
    // The message is released whether or not the write succeeded, so the result is kept in ok
    // first.
    rfx_message_free(context, message);
    return ok;
}
