// The progressive codec's context, its surfaces and the block parser: sync, frame, context and
// region blocks, and inside a region its rectangles, quantisation tables and tile blocks.

#include "RDP/codec/Progressive.h"

#include "RDP/codec/CodecByteReader.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/BufferPool.h"
#include "RDP/portability/HashTable.h"
#include "RDP/portability/WinHeap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kProgressiveMagic = 0xCACCACCA;

void* progressiveSurfaceKey(uint16_t id)
{
    return reinterpret_cast<void*>(uintptr_t(id) + 1);
}

void progressiveFreeSurface(PROGRESSIVE_SURFACE_CONTEXT* surface)
{
    if (!surface) return;
    for (uint32_t i = 0; i < surface->gridSize; i++) {
        _aligned_free(surface->tiles[i].data);
        _aligned_free(surface->tiles[i].current);
        _aligned_free(surface->tiles[i].sign);
    }
    std::free(surface->tiles);
    std::free(surface);
}

// Grows one of the context's arrays to hold count entries; never shrinks it.
template <class T> bool progressiveGrow(T*& array, uint32_t& capacity, uint32_t count)
{
    if (count <= capacity && array) return true;
    auto* grown = static_cast<T*>(std::realloc(array, size_t(count ? count : 1) * sizeof(T)));
    if (!grown) return false;
    array = grown;
    capacity = count;
    return true;
}

// Ten 4-bit values, low nibble first; every one must lie within 6..15 for a quantisation set.
RFX_COMPONENT_CODEC_QUANT progressiveReadQuant(const uint8_t* bytes)
{
    uint8_t v[10];
    for (int i = 0; i < 5; i++)
        v[2 * i] = bytes[i] & 0x0F, v[2 * i + 1] = bytes[i] >> 4;
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

bool progressiveQuantValid(const RFX_COMPONENT_CODEC_QUANT& q)
{
    for (uint8_t v : {q.LL3, q.HL3, q.LH3, q.HH3, q.HL2, q.LH2, q.HH2, q.HL1, q.LH1, q.HH1})
        if (v < 6 || v > 15) return false;
    return true;
}

// The header fields of a tile block into the record; the data parts follow the header.
struct ProgressiveTileHeader {
    uint16_t type;
    uint32_t length;
    const uint8_t* body; // after type and length
};

int progressiveReadTileData(CodecByteReader& r, const ProgressiveTileHeader& h, RFX_PROGRESSIVE_TILE& t,
                            int firstCode)
{
    struct Part {
        uint16_t length;
        const uint8_t** data;
    };
    bool upgrade = h.type == PROGRESSIVE_WBT_TILE_UPGRADE;
    const Part parts[6] = {
        {upgrade ? t.ySrlLen : t.yLen, upgrade ? &t.ySrlData : &t.yData},
        {upgrade ? t.yRawLen : t.cbLen, upgrade ? &t.yRawData : &t.cbData},
        {upgrade ? t.cbSrlLen : t.crLen, upgrade ? &t.cbSrlData : &t.crData},
        {upgrade ? t.cbRawLen : t.tailLen, upgrade ? &t.cbRawData : &t.tailData},
        {t.crSrlLen, &t.crSrlData},
        {t.crRawLen, &t.crRawData},
    };
    for (int i = 0; i < (upgrade ? 6 : 4); i++) {
        const uint8_t* at = r.bytes(parts[i].length);
        if (!at) return firstCode - i;
        *parts[i].data = at;
    }
    return r.position() + 6 == h.length ? 1 : -1040;
}

// One tile block's header and data parts, its length held within the tile data before.
int progressiveReadTile(CodecByteReader r, const ProgressiveTileHeader& h, RFX_PROGRESSIVE_TILE& t)
{
    t.blockType = h.type;
    t.blockLen = h.length;
    t.quality = 0xFF;
    bool ok = r.u8(t.quantIdxY) && r.u8(t.quantIdxCb) && r.u8(t.quantIdxCr) && r.u16(t.xIdx) && r.u16(t.yIdx);
    if (h.type == PROGRESSIVE_WBT_TILE_UPGRADE) {
        if (h.length < 26) return -1032;
        ok = ok && r.u8(t.quality) && r.u16(t.ySrlLen) && r.u16(t.yRawLen) && r.u16(t.cbSrlLen) &&
             r.u16(t.cbRawLen) && r.u16(t.crSrlLen) && r.u16(t.crRawLen);
        return ok ? progressiveReadTileData(r, h, t, -1033) : -1032;
    }
    bool first = h.type == PROGRESSIVE_WBT_TILE_FIRST;
    if (h.length < (first ? 23u : 22u)) return first ? -1027 : -1022;
    ok = ok && r.u8(t.flags) && (!first || r.u8(t.quality)) && r.u16(t.yLen) && r.u16(t.cbLen) &&
         r.u16(t.crLen) && r.u16(t.tailLen);
    if (!ok) return first ? -1027 : -1022;
    return progressiveReadTileData(r, h, t, first ? -1028 : -1023);
}

// The tile block at the reader: its record in the surface's grid, listed for decoding.
int progressiveTileBlock(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_SURFACE_CONTEXT* surface,
                         CodecByteReader& tiles, uint32_t& count)
{
    ProgressiveTileHeader h{};
    tiles.u16(h.type);
    tiles.u32(h.length);
    if (h.type < PROGRESSIVE_WBT_TILE_SIMPLE || h.type > PROGRESSIVE_WBT_TILE_UPGRADE) return -1039;
    if (h.length < 6 || h.length - 6 > tiles.remaining()) return -1003;
    CodecByteReader body(tiles.cursor(), h.length - 6);
    tiles.skip(h.length - 6);
    // Column and row are read first, so a block outside the grid changes no tile.
    uint16_t column = 0, row = 0;
    if (body.remaining() >= 7) {
        const uint8_t* b = body.cursor();
        column = uint16_t(b[3] | b[4] << 8), row = uint16_t(b[5] | b[6] << 8);
    }
    if (column >= surface->gridWidth || row >= surface->gridHeight) return -1;
    if (count >= surface->gridSize) return -1;
    RFX_PROGRESSIVE_TILE scratch = surface->tiles[size_t(row) * surface->gridWidth + column];
    int status = progressiveReadTile(body, h, scratch);
    if (status < 0) return status;
    RFX_PROGRESSIVE_TILE& tile = surface->tiles[size_t(row) * surface->gridWidth + column];
    tile = scratch;
    tile.x = uint32_t(column) * 64, tile.y = uint32_t(row) * 64, tile.width = 64, tile.height = 64;
    context->region.tiles[count++] = &tile;
    return 1;
}

int progressiveTiles(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_SURFACE_CONTEXT* surface,
                     CodecByteReader tiles)
{
    PROGRESSIVE_BLOCK_REGION* region = &context->region;
    uint32_t count = 0;
    while (tiles.remaining() > 5) {
        int status = progressiveTileBlock(context, surface, tiles, count);
        if (status < 0) return status;
    }
    if (tiles.remaining() != 0) return -1041;
    uint32_t decode = region->numTiles < count ? region->numTiles : count;
    for (uint32_t i = 0; i < decode; i++) {
        RFX_PROGRESSIVE_TILE* tile = region->tiles[i];
        int status = tile->blockType == PROGRESSIVE_WBT_TILE_UPGRADE
                         ? progressive_tile_upgrade(context, region, tile)
                         : progressive_tile_first_pass(context, region, tile);
        if (status < 0) return -1;
    }
    return 1;
}

// The ready tiles whose column and row lie in the rectangles' tile box, in grid order.
void progressiveListTiles(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_SURFACE_CONTEXT* surface)
{
    PROGRESSIVE_BLOCK_REGION* region = &context->region;
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
    for (uint32_t i = 0; i < region->numRects; i++) {
        const RFX_RECT& r = region->rects[i];
        left = std::min<uint32_t>(left, r.x / 64), top = std::min<uint32_t>(top, r.y / 64);
        right = std::max<uint32_t>(right, (uint32_t(r.x) + r.width + 63) / 64);
        bottom = std::max<uint32_t>(bottom, (uint32_t(r.y) + r.height + 63) / 64);
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < surface->gridSize; i++) {
        RFX_PROGRESSIVE_TILE* tile = &surface->tiles[i];
        uint32_t column = i % surface->gridWidth, row = i / surface->gridWidth;
        if (tile->data && column >= left && column <= right && row >= top && row <= bottom)
            region->tiles[count++] = tile;
    }
    region->numTiles = uint16_t(count);
}

int progressiveRegionTables(PROGRESSIVE_CONTEXT* context, CodecByteReader& r)
{
    PROGRESSIVE_BLOCK_REGION* region = &context->region;
    if (!r.has(size_t(region->numRects) * 8)) return -1015;
    if (!progressiveGrow(context->rects, context->cRects, region->numRects)) return -1016;
    region->rects = context->rects;
    for (uint32_t i = 0; i < region->numRects; i++) {
        RFX_RECT& rect = region->rects[i];
        r.u16(rect.x), r.u16(rect.y), r.u16(rect.width), r.u16(rect.height);
    }
    if (!r.has(size_t(region->numQuant) * 5)) return -1017;
    if (!progressiveGrow(context->quantVals, context->cQuant, region->numQuant)) return -1018;
    region->quantVals = context->quantVals;
    for (uint32_t i = 0; i < region->numQuant; i++) {
        region->quantVals[i] = progressiveReadQuant(r.bytes(5));
        if (!progressiveQuantValid(region->quantVals[i])) return -1;
    }
    if (!r.has(size_t(region->numProgQuant) * 16)) return -1019;
    if (!progressiveGrow(context->quantProgVals, context->cProgQuant, region->numProgQuant)) return -1020;
    region->quantProgVals = context->quantProgVals;
    for (uint32_t i = 0; i < region->numProgQuant; i++) {
        const uint8_t* b = r.bytes(16);
        region->quantProgVals[i] = {b[0], progressiveReadQuant(b + 1), progressiveReadQuant(b + 6),
                                    progressiveReadQuant(b + 11)};
    }
    return 1;
}

// Rectangles must lie within the surface's grid of tiles.
bool progressiveRectsInGrid(const PROGRESSIVE_BLOCK_REGION* region,
                            const PROGRESSIVE_SURFACE_CONTEXT* surface)
{
    for (uint32_t i = 0; i < region->numRects; i++) {
        const RFX_RECT& rect = region->rects[i];
        if (uint32_t(rect.x) + rect.width > surface->gridWidth * 64 ||
            uint32_t(rect.y) + rect.height > surface->gridHeight * 64)
            return false;
    }
    return true;
}

int progressiveRegion(PROGRESSIVE_CONTEXT* context, PROGRESSIVE_SURFACE_CONTEXT* surface, CodecByteReader r,
                      uint32_t blockLength)
{
    PROGRESSIVE_BLOCK_REGION* region = &context->region;
    if (blockLength < 18) return -1011;
    region->blockType = PROGRESSIVE_WBT_REGION;
    region->blockLen = blockLength;
    r.u8(region->tileSize), r.u16(region->numRects), r.u8(region->numQuant), r.u8(region->numProgQuant);
    r.u8(region->flags), r.u16(region->numTiles), r.u32(region->tileDataSize);
    if (region->tileSize != 64) return -1012;
    if (region->numRects == 0) return -1013;
    if (region->numQuant > 7) return -1014;
    if (int status = progressiveRegionTables(context, r); status < 0) return status;
    if (!progressiveRectsInGrid(region, surface)) return -1;
    const uint8_t* tileData = r.bytes(region->tileDataSize);
    if (!tileData) return -1021;
    if (!progressiveGrow(context->tiles, context->cTiles, surface->gridSize)) return -1;
    region->tiles = context->tiles;
    if (r.remaining() != 0) return -1040;
    int status = progressiveTiles(context, surface, CodecByteReader(tileData, region->tileDataSize));
    if (status < 0) return status;
    progressiveListTiles(context, surface);
    return 1;
}

// A block other than a region: its fixed length and the values it must hold.
int progressiveSimpleBlock(uint16_t type, uint32_t length, CodecByteReader r)
{
    switch (type) {
    case PROGRESSIVE_WBT_SYNC: {
        uint32_t magic = 0;
        uint16_t version = 0;
        if (length != 12) return -1004;
        r.u32(magic), r.u16(version);
        if (magic != kProgressiveMagic) return -1005;
        return version == 0x0100 ? 1 : -1006;
    }
    case PROGRESSIVE_WBT_FRAME_BEGIN:
        if (length >= 6 && length < 12) return -1007;
        return length == 12 ? 1 : -1040;
    case PROGRESSIVE_WBT_FRAME_END:
        return length == 6 ? 1 : -1008;
    case PROGRESSIVE_WBT_CONTEXT: {
        uint8_t contextId = 0;
        uint16_t tileSize = 0;
        if (length != 10) return -1009;
        r.u8(contextId), r.u16(tileSize);
        return tileSize == 64 ? 1 : -1010;
    }
    default:
        return -1039;
    }
}

} // namespace

PROGRESSIVE_CONTEXT* progressive_context_new(signed char compressor)
{
    auto* context = static_cast<PROGRESSIVE_CONTEXT*>(std::calloc(1, sizeof(PROGRESSIVE_CONTEXT)));
    if (!context) return nullptr;
    context->Compressor = compressor != 0;
    context->bufferPool = BufferPool_New(TRUE, kRfxBufferSize, 16);
    context->SurfaceContexts = HashTable_New(TRUE);
    bool grown = progressiveGrow(context->rects, context->cRects, 64) &&
                 progressiveGrow(context->tiles, context->cTiles, 64) &&
                 progressiveGrow(context->quantVals, context->cQuant, 8) &&
                 progressiveGrow(context->quantProgVals, context->cProgQuant, 8);
    if (!context->bufferPool || !context->SurfaceContexts || !grown) {
        progressive_context_free(context);
        return nullptr;
    }
    context->quantProgValFull.quality = 100;
    return context;
}

int progressive_context_reset(PROGRESSIVE_CONTEXT* context)
{
    return context ? 1 : 0;
}

void progressive_context_free(PROGRESSIVE_CONTEXT* context)
{
    if (!context) return;
    if (context->SurfaceContexts) {
        ULONG_PTR* keys = nullptr;
        int count = HashTable_GetKeys(context->SurfaceContexts, &keys);
        for (int i = 0; i < count; i++)
            progressiveFreeSurface(static_cast<PROGRESSIVE_SURFACE_CONTEXT*>(
                HashTable_GetItemValue(context->SurfaceContexts, reinterpret_cast<void*>(keys[i]))));
        std::free(keys);
        HashTable_Free(context->SurfaceContexts);
    }
    BufferPool_Free(context->bufferPool);
    std::free(context->rects);
    std::free(context->tiles);
    std::free(context->quantVals);
    std::free(context->quantProgVals);
    std::free(context);
}

int progressive_create_surface_context(PROGRESSIVE_CONTEXT* context, unsigned short surfaceId,
                                       unsigned int width, unsigned int height)
{
    if (!context) return -1;
    if (HashTable_GetItemValue(context->SurfaceContexts, progressiveSurfaceKey(surfaceId))) return 1;
    auto* surface =
        static_cast<PROGRESSIVE_SURFACE_CONTEXT*>(std::calloc(1, sizeof(PROGRESSIVE_SURFACE_CONTEXT)));
    if (!surface) return -1;
    surface->id = surfaceId;
    surface->width = width, surface->height = height;
    surface->gridWidth = width / 64 + 1, surface->gridHeight = height / 64 + 1;
    surface->gridSize = surface->gridWidth * surface->gridHeight;
    surface->tiles =
        static_cast<RFX_PROGRESSIVE_TILE*>(std::calloc(surface->gridSize, sizeof(RFX_PROGRESSIVE_TILE)));
    if (!surface->tiles ||
        HashTable_Add(context->SurfaceContexts, progressiveSurfaceKey(surfaceId), surface) < 0) {
        progressiveFreeSurface(surface);
        return -1;
    }
    return 1;
}

int progressive_delete_surface_context(PROGRESSIVE_CONTEXT* context, unsigned short surfaceId)
{
    if (!context) return 1;
    auto* surface = static_cast<PROGRESSIVE_SURFACE_CONTEXT*>(
        HashTable_GetItemValue(context->SurfaceContexts, progressiveSurfaceKey(surfaceId)));
    if (surface) {
        HashTable_Remove(context->SurfaceContexts, progressiveSurfaceKey(surfaceId));
        progressiveFreeSurface(surface);
    }
    return 1;
}

int progressive_decompress(PROGRESSIVE_CONTEXT* context, unsigned char* bitstream, unsigned int length,
                           unsigned char**, unsigned int format, int, int, int, int, int,
                           unsigned short surfaceId)
{
    if (!context) return -1001;
    context->redFirst = ((format >> 16) & 0xFF) == 2;
    auto* surface = static_cast<PROGRESSIVE_SURFACE_CONTEXT*>(
        HashTable_GetItemValue(context->SurfaceContexts, progressiveSurfaceKey(surfaceId)));
    if (!surface) return -1001;
    context->region.numRects = 0;
    context->region.numTiles = 0;
    CodecByteReader r(bitstream, length);
    while (r.remaining() > 5) {
        uint16_t type = 0;
        uint32_t blockLength = 0;
        r.u16(type), r.u32(blockLength);
        if (blockLength < 6 || blockLength - 6 > r.remaining()) return -1003;
        CodecByteReader body(r.cursor(), blockLength - 6);
        r.skip(blockLength - 6);
        int status = type == PROGRESSIVE_WBT_REGION ? progressiveRegion(context, surface, body, blockLength)
                                                    : progressiveSimpleBlock(type, blockLength, body);
        if (status < 0) return status;
    }
    return r.remaining() == 0 ? 1 : -1041;
}

int progressive_compress(PROGRESSIVE_CONTEXT*, const unsigned char*, unsigned int, unsigned char**,
                         unsigned int*)
{
    return 1;
}
