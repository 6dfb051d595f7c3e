// The RemoteFX message parser: header blocks kept in the context, data blocks in the order
// FRAME_BEGIN, REGION, tile set, FRAME_END, and the tiles decoded inline or on the context's
// pool once the whole tile set has been read. Each block is read through a stream of its own
// length, so no field is read from the block after it; the tiles' component streams are checked
// against their tile block.

#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/ObjectPool.h"
#include "RDP/portability/wStream.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kMessage = "rfx_process_message";
const char* const kSync = "rfx_process_message_sync";
const char* const kContext = "rfx_process_message_context";
const char* const kVersions = "rfx_process_message_codec_versions";
const char* const kChannels = "rfx_process_message_channels";
const char* const kFrameBegin = "rfx_process_message_frame_begin";
const char* const kFrameEnd = "rfx_process_message_frame_end";
const char* const kRegion = "rfx_process_message_region";
const char* const kTileSet = "rfx_process_message_tileset";

struct Parse {
    RFX_CONTEXT* context;
    RFX_MESSAGE* message;
    // Runs through WBT_FRAME_BEGIN, WBT_REGION, WBT_EXTENSION and WBT_FRAME_END and then back to
    // the start. Each handler sets the successor of its own block, and expect compares against it.
    // Header blocks do not touch it.
    uint16_t expected; // the next data block
};

bool processSync(RFX_CONTEXT* context, wStream* s)
{
    // The bit is cleared on entry and set again only at the end, as in the other three header
    // handlers. A bad repeat of a block therefore withdraws an earlier good one, and data blocks
    // are refused until it has been sent again.
    context->decodedHeaderBlocks &= ~uint32_t(RFX_DECODED_SYNC);
    // Four bytes of magic number and two of version.
    if (!ws_has(s, 6)) {
        rfx_warn(kSync, 1, "RfxSync packet too small");
        return false;
    }
    uint32_t magic = ws_get_u32(s);
    if (magic != WF_MAGIC) {
        rfx_warn(kSync, 2, "invalid magic number 0x%X", magic);
        return false;
    }
    context->version = ws_get_u16(s);
    if (context->version != WF_VERSION_1_0) {
        rfx_warn(kSync, 3, "unknown version number 0x%X", context->version);
        return false;
    }
    context->decodedHeaderBlocks |= RFX_DECODED_SYNC;
    return true;
}

bool processCodecVersions(RFX_CONTEXT* context, wStream* s)
{
    context->decodedHeaderBlocks &= ~uint32_t(RFX_DECODED_VERSIONS);
    if (!ws_has(s, 4)) {
        rfx_warn(kVersions, 1, "RfxCodecVersion packet too small for reading codec versions");
        return false;
    }
    uint8_t numCodecs = ws_get_u8(s);
    // Both values land in the context before they are checked. After a refusal they may be wrong,
    // and the cleared bit is what keeps data blocks from being decoded with them.
    context->codec_id = ws_get_u8(s);
    context->codec_version = ws_get_u16(s);
    if (numCodecs != 1) {
        rfx_warn(kVersions, 2, "numCodecs: %d, expected:1", numCodecs);
        return false;
    }
    if (context->codec_id != 1) {
        rfx_warn(kVersions, 3, "invalid codec id (0x%02X)", context->codec_id);
        return false;
    }
    if (context->codec_version != WF_VERSION_1_0) {
        rfx_warn(kVersions, 4, "invalid codec version (0x%04X)", context->codec_version);
        return false;
    }
    context->decodedHeaderBlocks |= RFX_DECODED_VERSIONS;
    return true;
}

bool processChannels(RFX_CONTEXT* context, wStream* s)
{
    context->decodedHeaderBlocks &= ~uint32_t(RFX_DECODED_CHANNELS);
    if (!ws_has(s, 1)) {
        rfx_warn(kChannels, 1, "RfxMessageChannels packet too small");
        return false;
    }
    uint8_t numChannels = ws_get_u8(s);
    if (numChannels == 0) {
        rfx_warn(kChannels, 2, "numChannels:%d, expected:1", numChannels);
        return false;
    }
    // Five bytes a channel: one for the id and two each for width and height. The whole list must
    // be present although a single entry is read, so a count of 2 needs 10 bytes.
    if (!ws_has(s, uint64_t(numChannels) * 5)) {
        rfx_warn(kChannels, 3, "RfxMessageChannels packet too small for numChannels=%d", numChannels);
        return false;
    }
    // Only the first channel counts; the others are skipped.
    uint8_t channelId = ws_get_u8(s);
    if (channelId != 0) {
        rfx_warn(kChannels, 4, "channelId:0x%02X, expected:0x00", channelId);
        return false;
    }
    context->width = ws_get_u16(s);
    context->height = ws_get_u16(s);
    // Neither side may be 0, because processRegion uses this size as the rectangle of a region
    // that names none.
    if (!context->width || !context->height) {
        rfx_warn(kChannels, 5, "invalid channel with/height: %ux%u", context->width, context->height);
        return false;
    }
    context->decodedHeaderBlocks |= RFX_DECODED_CHANNELS;
    return true;
}

bool processContext(RFX_CONTEXT* context, wStream* s)
{
    context->decodedHeaderBlocks &= ~uint32_t(RFX_DECODED_CONTEXT);
    // One byte of ctxId, two of tileSize and two of properties.
    if (!ws_has(s, 5)) {
        rfx_warn(kContext, 1, "RfxMessageContext packet too small");
        return false;
    }
    ws_advance(s, 3); // ctxId and tileSize
    uint16_t properties = ws_get_u16(s);
    context->properties = properties;
    context->flags = properties & 0x07;
    // Bits 9 to 12 choose the entropy coder. For 0x2828 the shift gives 20, and 20 & 15 is 4, so
    // RLGR3; for 0x2628 it gives 19, which leaves 3 and is refused. A refusal leaves mode as it
    // was, though properties and flags have already changed.
    switch ((properties >> 9) & 0x0F) {
    case 1: context->mode = RLGR1; break;
    case 4: context->mode = RLGR3; break;
    default: rfx_warn(kContext, 2, "unknown RLGR algorithm."); return false;
    }
    context->decodedHeaderBlocks |= RFX_DECODED_CONTEXT;
    return true;
}

bool processFrameBegin(Parse& p, wStream* s)
{
    if (!ws_has(s, 6)) {
        rfx_warn(kFrameBegin, 1, "RfxMessageFrameBegin packet too small");
        return false;
    }
    ws_advance(s, 6); // frameIdx and numRegions
    // The frame index and region count are not used. What matters here is that a region must
    // follow.
    p.expected = WBT_REGION;
    return true;
}

bool processRegion(Parse& p, wStream* s)
{
    // Set before the block is read. That does no harm on a failure, since the whole parse ends
    // there.
    p.expected = WBT_EXTENSION;
    RFX_MESSAGE* message = p.message;
    if (!ws_has(s, 3)) {
        rfx_warn(kRegion, 1, "RfxMessageRegion packet too small");
        return false;
    }
    ws_advance(s, 1); // regionFlags
    uint16_t numRects = ws_get_u16(s);
    // A second frame in the data replaces the first one's rectangles.
    std::free(message->rects);
    // Reset together with the count, so a failure further down leaves a message that
    // rfx_message_free can take apart.
    message->rects = nullptr;
    message->numRects = 0;
    // No rectangles means the whole channel, so one of its full size is made up. This returns
    // before the region type is looked at, and a block that ends right after the count is
    // accepted.
    if (numRects == 0) {
        message->rects = static_cast<RFX_RECT*>(std::malloc(sizeof(RFX_RECT)));
        if (!message->rects) return false;
        message->rects[0] = {0, 0, p.context->width, p.context->height};
        message->numRects = 1;
        return true;
    }
    // Each rectangle takes eight bytes. Checking before the allocation keeps the array no larger
    // than the data received can fill.
    if (!ws_has(s, uint64_t(numRects) * 8)) {
        rfx_warn(kRegion, 2, "RfxMessageRegion packet too small for num_rects=%d", numRects);
        return false;
    }
    message->rects = static_cast<RFX_RECT*>(std::malloc(numRects * sizeof(RFX_RECT)));
    if (!message->rects) return false;
    // Set before the trailing fields are checked; if they are short the message is refused and the
    // array freed with it.
    message->numRects = numRects;
    for (uint16_t i = 0; i < numRects; i++) {
        RFX_RECT& r = message->rects[i];
        r.x = ws_get_u16(s);
        r.y = ws_get_u16(s);
        r.width = ws_get_u16(s);
        r.height = ws_get_u16(s);
    }
    if (!ws_has(s, 4)) {
        rfx_warn(kRegion, 3, "packet too small (regionType/numTileSets)");
        return false;
    }
    uint16_t regionType = ws_get_u16(s);
    uint16_t numTilesets = ws_get_u16(s);
    // An unexpected type is reported but tolerated: the rectangles stay, the tile-set count is not
    // examined and parsing goes on.
    if (regionType != CBT_REGION) {
        rfx_warn(kRegion, 4, "invalid region type 0x%04X", regionType);
        return true;
    }
    if (numTilesets != 1) {
        rfx_warn(kRegion, 5, "invalid number of tilesets (%u)", numTilesets);
        return false;
    }
    return true;
}

void releaseTiles(RFX_CONTEXT* context, RFX_MESSAGE* message)
{
    // The array may hold null slots when reading stopped early. Array and count are reset
    // together, so a later rfx_message_free does not return the same tiles again.
    if (message->tiles)
        for (uint16_t i = 0; i < message->numTiles; i++)
            if (message->tiles[i]) ObjectPool_Return(context->priv->TilePool, message->tiles[i]);
    std::free(message->tiles);
    message->tiles = nullptr;
    message->numTiles = 0;
}

// The quantisation sets, five bytes each holding two factors, the low nibble first.
bool readQuantisation(RFX_CONTEXT* context, wStream* s, uint8_t numQuant)
{
    if (!ws_has(s, uint64_t(numQuant) * 5)) {
        rfx_warn(kTileSet, 4, "RfxMessageTileSet packet too small for num_quants=%d", numQuant);
        return false;
    }
    // Ten 32-bit factors a set, so two sets take 80 bytes. The array is kept in the context and
    // resized for each tile set that has tiles.
    auto* quants = static_cast<uint32_t*>(std::realloc(context->quants, size_t(numQuant) * 10 * sizeof(uint32_t)));
    if (!quants) return false;
    // Stored at once because the old block may be gone. If realloc fails, the context still holds
    // the old array with the count that fits it.
    context->quants = quants;
    // readTile checks quantisation indexes against this count, so it has to change together with
    // the array.
    context->numQuant = numQuant;
    for (int i = 0; i < numQuant * 5; i++) {
        uint8_t b = ws_get_u8(s);
        // A first byte of 0x76 gives quants[0] = 6 and quants[1] = 7.
        quants[2 * i] = b & 0x0F;
        quants[2 * i + 1] = b >> 4;
    }
    return true;
}

// The tile's header and streams from its block (the 6-byte block header already read).
bool readTile(Parse& p, wStream* s, const uint8_t* tileStart, uint32_t blockLen, RFX_TILE* tile, int i, int n)
{
    // 19 is the 6-byte block header, 3 quantisation indexes, 4 bytes of grid position and 6 bytes
    // of lengths. The caller has checked that blockLen bytes are there, so this one test covers
    // all the reads below.
    if (blockLen < 19) {
        rfx_warn(kTileSet, 8, "tile %d/%d: blockLen %u leaves no room for the tile header", i, n, blockLen);
        return false;
    }
    tile->quantIdxY = ws_get_u8(s);
    tile->quantIdxCb = ws_get_u8(s);
    tile->quantIdxCr = ws_get_u8(s);
    tile->xIdx = ws_get_u16(s);
    tile->yIdx = ws_get_u16(s);
    tile->YLen = ws_get_u16(s);
    tile->CbLen = ws_get_u16(s);
    tile->CrLen = ws_get_u16(s);
    uint8_t numQuant = p.context->numQuant;
    // The decoding step picks its factors by these indexes, so one at or past numQuant would point
    // outside quants.
    if (tile->quantIdxY >= numQuant || tile->quantIdxCb >= numQuant || tile->quantIdxCr >= numQuant) {
        rfx_warn(kTileSet, 9, "tile %d/%d: quantization index (%u, %u, %u) not below numQuant %u", i, n,
                 tile->quantIdxY, tile->quantIdxCb, tile->quantIdxCr, numQuant);
        return false;
    }
    // The sum cannot overflow: three lengths of 65535 and 19 make 196624. A sum below blockLen is
    // accepted, and the caller skips the bytes left over.
    if (19u + tile->YLen + tile->CbLen + tile->CrLen > blockLen) {
        rfx_warn(kTileSet, 10, "tile %d/%d: component lengths %u + %u + %u pass blocklen=%u", i, n, tile->YLen,
                 tile->CbLen, tile->CrLen, blockLen);
        return false;
    }
    // The three streams lie one after another behind the header. These are pointers into the
    // caller's data and not copies, which is why processTileSet clears them before it returns.
    tile->YData = tileStart + 19;
    tile->CbData = tile->YData + tile->YLen;
    tile->CrData = tile->CbData + tile->CbLen;
    // Grid position to pixels: xIdx 3 becomes x 192.
    tile->x = uint16_t(tile->xIdx * 64);
    tile->y = uint16_t(tile->yIdx * 64);
    return true;
}

// Reads every tile's header and finds its streams.
bool readTiles(Parse& p, wStream* s)
{
    RFX_CONTEXT* context = p.context;
    RFX_MESSAGE* message = p.message;
    const int n = message->numTiles;
    for (int i = 0; i < n; i++) {
        RFX_TILE* tile = static_cast<RFX_TILE*>(ObjectPool_Take(context->priv->TilePool));
        if (!tile) {
            rfx_warn(kTileSet, 5, "RfxMessageTileSet failed to get tile from object pool");
            return false;
        }
        // Stored before anything is read, so that whichever check fails next, the tile goes back
        // to the pool with the message.
        message->tiles[i] = tile;
        if (!ws_has(s, 6)) {
            rfx_warn(kTileSet, 6, "RfxMessageTileSet packet too small to read tile %d/%d", i, n);
            return false;
        }
        const uint8_t* tileStart = s->cursor;
        uint16_t blockType = ws_get_u16(s);
        uint32_t blockLen = ws_get_u32(s);
        // The subtraction is unsigned, so a blockLen below 6 wraps to a huge number and is refused
        // here too: 5 becomes 4294967295.
        if (ws_remaining(s) < uint32_t(blockLen - 6)) {
            rfx_warn(kTileSet, 7, "RfxMessageTileSet not enough bytes to read tile %d/%d with blocklen=%d", i, n,
                     int(blockLen));
            return false;
        }
        if (blockType != CBT_TILE) {
            rfx_warn(kTileSet, 11, "unknown block type 0x%X, expected CBT_TILE (0xCAC3).", blockType);
            return false;
        }
        if (!readTile(p, s, tileStart, blockLen, tile, i, n)) return false;
        // Goes by the declared length, not by what readTile consumed, so spare bytes at the end of
        // a tile block do not shift the next tile.
        ws_move_to(s, uint64_t(tileStart - s->data) + blockLen);
    }
    return true;
}

// The tiles of a message shared out among the pool's workers: each run of the work claims the
// next tile until none is left, so a worker the system holds back delays only the tile it is on,
// and a message costs one queue round per worker rather than one per tile.
struct TileShare {
    RFX_CONTEXT* context;
    RFX_TILE* const* tiles;
    // Fixed before the work is submitted; the runs only read it.
    int count;
    // Ends above count, because every run that finishes claims one index too many. With 20 tiles
    // and 4 finishing runs it stops at 24.
    std::atomic<int> next{0};
    // Set by a run that got no buffers. One such run fails the whole message, even if the others
    // decoded every tile.
    std::atomic<bool> failed{false};
};

void decodeShareWork(PTP_CALLBACK_INSTANCE, void* parameter, PTP_WORK)
{
    auto* share = static_cast<TileShare*>(parameter);
    // Each run has scratch buffers of its own, taken once and reused for all the tiles it claims,
    // so no two workers write to the same ones.
    RfxTileBuffers buffers;
    if (!rfx_take_tile_buffers(share->context, &buffers)) {
        share->failed = true;
        return;
    }
    // fetch_add hands every index to exactly one run. Relaxed order is enough because the counter
    // guards no other data: the tiles were filled in before the work was submitted.
    for (int i; (i = share->next.fetch_add(1, std::memory_order_relaxed)) < share->count;)
        rfx_decode_tile_with(share->context, share->tiles[i], share->tiles[i]->data, 256, buffers);
    rfx_return_tile_buffers(share->context, &buffers);
}

bool decodeOnPool(RFX_CONTEXT* context, RFX_MESSAGE* message)
{
    RFX_CONTEXT_PRIV* priv = context->priv;
    // Lives on this stack frame while the workers use it, so the function must not return between
    // submitting and the wait below.
    TileShare share;
    share.context = context;
    share.tiles = message->tiles;
    share.count = message->numTiles;
    PTP_WORK work = CreateThreadpoolWork(decodeShareWork, &share, &priv->ThreadPoolEnv);
    if (!work) {
        rfx_warn(kTileSet, 12, "CreateThreadpoolWork failed.");
        return false;
    }
    // One run per pool thread but no more than there are tiles: 12 threads and 20 tiles give 12
    // runs, 12 threads and 8 tiles give 8. The lower limit of 1 covers a pool that reports no
    // threads yet.
    const int runs = std::min<int>(std::max<int32_t>(ArrayList_Count(priv->ThreadPool->Threads), 1), share.count);
    // The same work object is submitted several times, and each submission is one run of
    // decodeShareWork.
    for (int i = 0; i < runs; i++) SubmitThreadpoolWork(work);
    // Every run has finished before the tiles or the caller's data go away.
    WaitForThreadpoolWorkCallbacks(work, FALSE);
    CloseThreadpoolWork(work);
    // A run that finished went on until no tile was left; none finishing means none was queued.
    return !share.failed && share.next.load() >= share.count;
}

bool decodeInline(RFX_CONTEXT* context, RFX_MESSAGE* message)
{
    RfxTileBuffers buffers;
    // One set of buffers serves all the tiles in turn. Without it nothing is decoded and the
    // message fails, the same outcome as on the pool.
    if (!rfx_take_tile_buffers(context, &buffers)) return false;
    for (uint16_t i = 0; i < message->numTiles; i++)
        rfx_decode_tile_with(context, message->tiles[i], message->tiles[i]->data, 256, buffers);
    rfx_return_tile_buffers(context, &buffers);
    return true;
}

bool processTileSet(Parse& p, wStream* s)
{
    // A second tile set in the same frame is refused by this, because only a frame end may follow.
    p.expected = WBT_FRAME_END;
    RFX_CONTEXT* context = p.context;
    RFX_MESSAGE* message = p.message;
    releaseTiles(context, message); // a second frame replaces the first one's tiles
    // The fixed part: subtype 2, idx and properties 4, numQuant 1, tileSize 1, numTiles 2 and
    // tileDataSize 4 bytes.
    if (!ws_has(s, 14)) {
        rfx_warn(kTileSet, 1, "RfxMessageTileSet packet too small");
        return false;
    }
    if (ws_get_u16(s) != CBT_TILESET) {
        rfx_warn(kTileSet, 2, "invalid subtype, expected CBT_TILESET.");
        return false;
    }
    ws_advance(s, 4); // idx and properties
    uint8_t numQuant = ws_get_u8(s);
    ws_advance(s, 1); // tileSize
    uint16_t numTiles = ws_get_u16(s);
    ws_advance(s, 4); // tileDataSize
    if (numQuant == 0) {
        rfx_warn(kTileSet, 3, "no quantization value.");
        return false;
    }
    // A tile set without tiles is valid. It returns before the quantisation sets are read, so the
    // context keeps those of an earlier tile set.
    if (numTiles == 0) return true;
    if (!readQuantisation(context, s, numQuant)) return false;
    // Zeroed, so that slots readTiles does not reach are null and the cleanup code can skip them.
    message->tiles = static_cast<RFX_TILE**>(std::calloc(numTiles, sizeof(RFX_TILE*)));
    if (!message->tiles) return false;
    // Set only once the array exists, since the loops over tiles trust the two to agree.
    message->numTiles = numTiles;
    // Every tile is read before any is decoded, so a message that fails partway decodes nothing.
    bool ok = readTiles(p, s) && (context->priv->UseThreads ? decodeOnPool(context, message)
                                                              : decodeInline(context, message));
    // Done on success and on failure alike: the tiles outlive this call, the caller's data need
    // not. The decoded pixels in data are untouched.
    for (uint16_t i = 0; i < numTiles; i++)
        if (RFX_TILE* tile = message->tiles[i]) {
            tile->YLen = tile->CbLen = tile->CrLen = 0;
            tile->YData = tile->CbData = tile->CrData = nullptr;
        }
    return ok;
}

bool expect(Parse& p, uint16_t blockType, const char* step)
{
    // A block out of order fails the whole message; there is no skipping ahead to the next frame.
    if (blockType == p.expected) return true;
    rfx_warn(step, 1000, "message unexpected");
    return false;
}

// One block's content (after its 6-byte header), dispatched on its type.
bool processBlock(Parse& p, uint16_t blockType, wStream* s)
{
    RFX_CONTEXT* context = p.context;
    // Block types in this range begin with a codec id and a channel id, read here so that the
    // handlers start at their own fields. Types outside it go straight to the switch.
    if (blockType >= WBT_CONTEXT && blockType <= WBT_EXTENSION) {
        if (!ws_has(s, 2)) return false;
        uint8_t codecId = ws_get_u8(s);
        uint8_t channelId = ws_get_u8(s);
        if (codecId != 1) {
            rfx_warn(kMessage, 4, "invalid codecId 0x%02X", codecId);
            return false;
        }
        // The context block is addressed to channel 0xFF, the data blocks to channel 0.
        uint8_t wanted = blockType == WBT_CONTEXT ? 0xFF : 0x00;
        if (channelId != wanted) {
            rfx_warn(kMessage, 5, "invalid channelId 0x%02X for blockType 0x%04X", channelId, blockType);
            return false;
        }
    }
    switch (blockType) {
    case WBT_SYNC: return processSync(context, s);
    case WBT_CODEC_VERSIONS: return processCodecVersions(context, s);
    case WBT_CHANNELS: return processChannels(context, s);
    case WBT_CONTEXT: return processContext(context, s);
    case WBT_FRAME_BEGIN: return expect(p, blockType, kFrameBegin) && processFrameBegin(p, s);
    case WBT_REGION: return expect(p, blockType, kRegion) && processRegion(p, s);
    // The extension type carries the tile set; processTileSet checks the subtype inside it.
    case WBT_EXTENSION: return expect(p, blockType, kTileSet) && processTileSet(p, s);
    case WBT_FRAME_END:
        if (!expect(p, blockType, kFrameEnd)) return false;
        // Allows another frame in the same message, whose region and tiles then replace the ones
        // held now.
        p.expected = WBT_FRAME_BEGIN;
        return true;
    default: rfx_warn(kMessage, 6, "unknown blockType 0x%X", blockType); return false;
    }
}

bool processBlocks(Parse& p, const uint8_t* data, uint32_t length)
{
    wStream s;
    s.initWithBuffer(const_cast<uint8_t*>(data), length, false);
    // Needs at least one byte beyond a block header, so up to six trailing bytes are ignored
    // without a warning. Nothing here demands a finished frame: header blocks alone give a message
    // without rectangles or tiles.
    while (ws_remaining(&s) > 6) {
        uint64_t blockStart = ws_position(&s);
        uint16_t blockType = ws_get_u16(&s);
        uint32_t blockLen = ws_get_u32(&s);
        // Has its own warning. Lengths 1 to 5 wrap in the subtraction below and are refused as too
        // long.
        if (blockLen == 0) {
            rfx_warn(kMessage, 1, "zero blockLen");
            return false;
        }
        if (ws_remaining(&s) < uint32_t(blockLen - 6)) {
            rfx_warn(kMessage, 2, "rfx_process_message: packet too small for blocklen=%d", int(blockLen));
            return false;
        }
        // Applies to the types numbered above WBT_CONTEXT. The bits live in the context, so
        // headers from an earlier message count as well.
        if (blockType > WBT_CONTEXT && p.context->decodedHeaderBlocks != RFX_DECODED_HEADERS) {
            rfx_warn(kMessage, 3, "incomplete header blocks processing");
            return false;
        }
        wStream block;
        // The block's own stream starts after the 6 header bytes and ends with the block, so a
        // ws_has check in a handler cannot count bytes of the next one.
        block.initWithBuffer(s.cursor, blockLen - 6, false);
        if (!processBlock(p, blockType, &block)) return false;
        // Measured from the start of the block, so content a handler left unread, such as further
        // channels, is passed over.
        ws_move_to(&s, blockStart + blockLen);
    }
    return true;
}

} // namespace

RFX_MESSAGE* rfx_process_message(RFX_CONTEXT* context, const uint8_t* data, uint32_t length)
{
    // Missing or empty input gives null without a warning, unlike a malformed message.
    if (!context || !data || !length) return nullptr;
    auto* message = static_cast<RFX_MESSAGE*>(std::calloc(1, sizeof(RFX_MESSAGE)));
    if (!message) return nullptr;
    // The rectangles are allocated by processRegion and belong to the message. freeArray stays
    // false from calloc, so rfx_message_free also frees the record itself.
    message->freeRects = true;
    Parse p = {context, message, WBT_FRAME_BEGIN};
    if (!processBlocks(p, data, length)) {
        // Also returns the tiles taken so far to the pool, so a refused message costs the context
        // nothing.
        rfx_message_free(context, message);
        return nullptr;
    }
    return message;
}
