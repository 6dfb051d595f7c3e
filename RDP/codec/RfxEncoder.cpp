// The RemoteFX encoder: the changed area of a frame cut into 64 x 64 tiles, each tile coded once
// however many rectangles touch it, on the context's pool when it has one; and the split of an
// encoded message into messages of bounded tile data.

#include "RDP/codec/Region16.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/BufferPool.h"
#include "RDP/portability/ObjectPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// One set of ten values. The writer packs them two to a byte, the earlier value in the low half,
// so the last pair 8, 9 goes out as 0x98, as the annotated example in the tests shows.
const uint32_t kDefaultQuantisation[10] = {6, 6, 6, 6, 7, 7, 8, 8, 8, 9};

// The flags enter one bit up, and a mode other than RLGR1 gets 0x1000. With flags 0, RLGR3 gives
// 0x4051 + 0x1000 = 0x5051 and RLGR1 gives 0x4451. The parts are added, not or-ed, so a flags
// value above 7 would carry into the fixed bits.
uint16_t tileSetProperties(const RFX_CONTEXT* context)
{
    return uint16_t(0x4051 + context->flags * 2 + (context->mode == RLGR1 ? 0x400 : 0x1000));
}

// Values already on the context are kept, so this allocates at most once per context and a
// caller's own set survives. The three indices are reset only together with the default set,
// because it holds a single entry, number 0.
bool installDefaultQuantisation(RFX_CONTEXT* context)
{
    if (context->quants) return true;
    context->quants = static_cast<uint32_t*>(std::malloc(sizeof kDefaultQuantisation));
    if (!context->quants) return false;
    std::memcpy(context->quants, kDefaultQuantisation, sizeof kDefaultQuantisation);
    context->numQuant = 1;
    context->quantIdxY = context->quantIdxCb = context->quantIdxCr = 0;
    return true;
}

// The union of the rectangles, each first cut to the frame.
bool updateRegion(REGION16* region, const RFX_RECT* rects, int numRects, int width, int height)
{
    // Sums are made in 64 bits and cut to the frame before narrowing. In a 100 x 80 frame, {90,
    // 50, 100, 100} ends at min(190, 100) = 100 and min(150, 80) = 80, leaving 10 x 30. The casts
    // hold because rfx_encode_message refuses frames above 0xFFFF.
    for (int i = 0; i < numRects; i++) {
        int64_t left = rects[i].x, top = rects[i].y;
        int64_t right = std::min<int64_t>(left + rects[i].width, width);
        int64_t bottom = std::min<int64_t>(top + rects[i].height, height);
        // Drops rectangles without area as well as those beyond the right or bottom edge, where
        // left has reached the cut right.
        if (left >= right || top >= bottom) continue;
        RECTANGLE_16 r = {uint16_t(left), uint16_t(top), uint16_t(right), uint16_t(bottom)};
        if (!region16_union_rect(region, region, &r)) return false;
    }
    return true;
}

// Runs on a pool thread. It writes only to its own parameter block and tile, and fillMessage reads
// the result once the wait for this item has returned.
void encodeTileWork(PTP_CALLBACK_INSTANCE, void* context, PTP_WORK)
{
    auto* param = static_cast<RFX_TILE_WORK_PARAM*>(context);
    param->result = rfx_encode_tile(param->context, param->tile) ? 1 : -1;
}

struct Frame {
    const uint8_t* data;
    int width;
    int height;
    int scanline;
};

// Takes, sets up and codes (or submits) the tile at the index; false when it cannot be had.
bool addTile(RFX_CONTEXT* context, RFX_MESSAGE* message, const Frame& frame, uint16_t xIdx, uint16_t yIdx,
             int& submitted)
{
    RFX_CONTEXT_PRIV* priv = context->priv;
    auto* tile = static_cast<RFX_TILE*>(ObjectPool_Take(priv->TilePool));
    if (!tile) return false;
    // The tile joins the message before anything else can fail, so the rfx_message_free on the
    // error path still finds it.
    message->tiles[message->numTiles++] = tile;
    tile->xIdx = xIdx;
    tile->yIdx = yIdx;
    tile->x = uint16_t(xIdx * 64);
    tile->y = uint16_t(yIdx * 64);
    // The covered part only: in a frame 100 wide, the tile at x 64 gets width 36.
    tile->width = uint32_t(std::min(64, frame.width - tile->x));
    tile->height = uint32_t(std::min(64, frame.height - tile->y));
    tile->scanline = uint32_t(frame.scanline);
    // A pooled tile may still own a buffer from earlier use; it is released before the pointer is
    // replaced. From here data points into the caller's frame, which is not copied and must stay
    // valid until the tile is coded.
    if (tile->allocated) std::free(tile->data);
    tile->allocated = false;
    // Multiplying before dividing matters below 8 bits per pixel: 64 pixels at 4 bits are 32
    // bytes, whereas 4 / 8 first would give 0.
    tile->data = const_cast<uint8_t*>(frame.data) + size_t(tile->y) * size_t(frame.scanline) +
                 size_t(tile->x) * context->bits_per_pixel / 8;
    tile->quantIdxY = context->quantIdxY;
    tile->quantIdxCb = context->quantIdxCb;
    tile->quantIdxCr = context->quantIdxCr;
    // Clears lengths left from earlier use, since fillMessage adds them up even after a failure.
    tile->YLen = tile->CbLen = tile->CrLen = 0;
    tile->YCbCrData = static_cast<uint8_t*>(BufferPool_Take(priv->BufferPool, -1));
    if (!tile->YCbCrData) return false;
    if (!priv->UseThreads) return rfx_encode_tile(context, tile);
    // The work item keeps this address, so each item needs a slot of its own, numbered like its
    // entry in workObjects.
    RFX_TILE_WORK_PARAM* param = &priv->tileWorkParams[submitted];
    *param = {tile, context, 0};
    PTP_WORK work = CreateThreadpoolWork(encodeTileWork, param, &priv->ThreadPoolEnv);
    if (!work) return false;
    // Counted only once the work object exists, so the wait loop in fillMessage meets no empty
    // entry.
    priv->workObjects[submitted++] = work;
    SubmitThreadpoolWork(work);
    return true;
}

// Every tile of every region rectangle, each once; submitted counts the pool's work items.
bool addTiles(RFX_CONTEXT* context, RFX_MESSAGE* message, const REGION16* region, const Frame& frame, int& submitted)
{
    // Collects the tiles already added; a rectangle reaching into one of them skips it.
    REGION16 taken;
    region16_init(&taken);
    uint32_t count = 0;
    const RECTANGLE_16* rects = region16_rects(region, &count);
    bool ok = true;
    // Right and bottom are exclusive, hence the - 1: a rectangle ending at 64 stays in column 0. A
    // failure clears ok, which ends all three loops.
    for (uint32_t r = 0; r < count && ok; r++)
        for (int yIdx = rects[r].top / 64; ok && yIdx <= (rects[r].bottom - 1) / 64; yIdx++)
            for (int xIdx = rects[r].left / 64; ok && xIdx <= (rects[r].right - 1) / 64; xIdx++) {
                // Cutting to the frame also keeps the end within 16 bits: column 1023 would end at
                // 65536.
                RECTANGLE_16 tileRect = {uint16_t(xIdx * 64), uint16_t(yIdx * 64),
                                         uint16_t(std::min(xIdx * 64 + 64, frame.width)),
                                         uint16_t(std::min(yIdx * 64 + 64, frame.height))};
                if (region16_intersects_rect(&taken, &tileRect)) continue;
                ok = addTile(context, message, frame, uint16_t(xIdx), uint16_t(yIdx), submitted) &&
                     region16_union_rect(&taken, &taken, &tileRect);
            }
    region16_uninit(&taken);
    return ok;
}

bool fillMessage(RFX_CONTEXT* context, RFX_MESSAGE* message, const REGION16* region, const Frame& frame)
{
    uint32_t count = 0;
    const RECTANGLE_16* rects = region16_rects(region, &count);
    const RECTANGLE_16* e = region16_extents(region);
    // Tiles under the bounding box, an upper limit as no tile is added twice. For x 90 to 100 and
    // y 50 to 80 it is 1 + 1 - 1 = 1 column by 1 + 1 - 0 = 2 rows. The region must not be empty,
    // which the caller has checked.
    size_t bound = size_t(1 + (e->right - 1) / 64 - e->left / 64) * size_t(1 + (e->bottom - 1) / 64 - e->top / 64);
    message->rects = static_cast<RFX_RECT*>(std::calloc(count, sizeof(RFX_RECT)));
    message->tiles = static_cast<RFX_TILE**>(std::calloc(bound, sizeof(RFX_TILE*)));
    if (!message->rects || !message->tiles || bound > 0xFFFF || count > 0xFFFF) return false;
    // Room for the work items is made before the first is submitted, because running callbacks
    // hold pointers into tileWorkParams and the array must not move under them.
    if (context->priv->UseThreads && !rfx_reserve_work(context, bound)) return false;
    message->numRects = uint16_t(count);
    for (uint32_t i = 0; i < count; i++)
        message->rects[i] = {rects[i].left, rects[i].top, uint16_t(rects[i].right - rects[i].left),
                             uint16_t(rects[i].bottom - rects[i].top)};
    int submitted = 0;
    bool ok = addTiles(context, message, region, frame, submitted);
    // Whatever happened, every submitted item is finished before the message is used or freed.
    RFX_CONTEXT_PRIV* priv = context->priv;
    for (int i = 0; i < submitted; i++) {
        WaitForThreadpoolWorkCallbacks(priv->workObjects[i], FALSE);
        CloseThreadpoolWork(priv->workObjects[i]);
        if (priv->tileWorkParams[i].result < 0) ok = false;
    }
    // Summed after the wait, because the callbacks set the stream lengths.
    for (uint16_t i = 0; i < message->numTiles; i++) {
        const RFX_TILE* t = message->tiles[i];
        message->tilesDataSize += 19u + t->YLen + t->CbLen + t->CrLen;
    }
    return ok;
}

// Size of the tile's block in the stream: 6 bytes of type and length, 3 quantisation indices, 4
// for the position and 6 for the stream lengths make 19, then the three streams.
uint32_t tileBlockSize(const RFX_TILE* tile)
{
    return 19u + tile->YLen + tile->CbLen + tile->CrLen;
}

} // namespace

RFX_MESSAGE* rfx_encode_message(RFX_CONTEXT* context, const RFX_RECT* rects, int numRects, const uint8_t* data,
                                int width, int height, int scanline)
{
    if (!context || !rects || numRects <= 0 || !data || width <= 0 || height <= 0 || width > 0xFFFF ||
        height > 0xFFFF || scanline <= 0)
        return nullptr;
    // Zeroed, so the counts and pointers are valid for rfx_message_free however early a step
    // fails.
    auto* message = static_cast<RFX_MESSAGE*>(std::calloc(1, sizeof(RFX_MESSAGE)));
    if (!message) return nullptr;
    message->freeRects = true;
    if (context->state == RFX_STATE_SEND_HEADERS) context->properties = tileSetProperties(context);
    message->frameIdx = context->frameIdx++;
    REGION16 region;
    region16_init(&region);
    bool ok = installDefaultQuantisation(context) && updateRegion(&region, rects, numRects, width, height) &&
              !region16_is_empty(&region);
    if (ok) {
        message->numQuant = context->numQuant;
        // Borrowed from the context, so the message must not be used after the context is gone.
        message->quantVals = context->quants;
        ok = fillMessage(context, message, &region, Frame{data, width, height, scanline});
    }
    region16_uninit(&region);
    if (!ok) {
        // Nothing of the frame to send is refused as well: an empty region would read as the
        // whole channel to a decoder.
        rfx_message_free(context, message);
        return nullptr;
    }
    return message;
}

RFX_MESSAGE* rfx_encode_messages(RFX_CONTEXT* context, const RFX_RECT* rects, int numRects, const uint8_t* data,
                                 int width, int height, int scanline, int* numMessages, int maxDataSize)
{
    if (!numMessages) return nullptr;
    *numMessages = 0;
    RFX_MESSAGE* whole = rfx_encode_message(context, rects, numRects, data, width, height, scanline);
    if (!whole) return nullptr;
    // 1024 bytes of the allowance are held back from tile data. At 1025 or less the limit is 1,
    // below any tile block, so each tile travels alone.
    const uint32_t limit = maxDataSize > 1025 ? uint32_t(maxDataSize - 1024) : 1;
    // Each message holds at least one tile.
    auto* messages = static_cast<RFX_MESSAGE*>(std::calloc(whole->numTiles, sizeof(RFX_MESSAGE)));
    bool ok = messages != nullptr;
    int n = 0;
    for (uint16_t i = 0; ok && i < whole->numTiles; i++) {
        RFX_TILE* tile = whole->tiles[i];
        RFX_MESSAGE* current = n > 0 ? &messages[n - 1] : nullptr;
        // Tiles are packed in order. One that exceeds the limit by itself still goes into a fresh
        // message, as the size is compared only against a message already begun.
        if (!current || current->tilesDataSize + tileBlockSize(tile) > limit) {
            current = &messages[n];
            current->tiles = static_cast<RFX_TILE**>(std::calloc(whole->numTiles - i, sizeof(RFX_TILE*)));
            if (!current->tiles) {
                ok = false;
                break;
            }
            current->frameIdx = whole->frameIdx + uint32_t(n);
            current->numQuant = whole->numQuant;
            current->quantVals = whole->quantVals;
            current->numRects = whole->numRects;
            // One array serves all the messages, so the first element must not be freed while
            // another is still to be written.
            current->rects = whole->rects;
            current->freeRects = n == 0; // the first element owns the shared rectangles
            current->freeArray = true;
            n++;
        }
        current->tiles[current->numTiles++] = tile;
        current->tilesDataSize += tileBlockSize(tile);
    }
    if (!ok) {
        // Only the pointer arrays go here; the tiles and rectangles still belong to whole and are
        // released with it.
        for (int i = 0; i < n; i++) {
            std::free(messages[i].tiles);
        }
        std::free(messages);
        rfx_message_free(context, whole);
        return nullptr;
    }
    // Encoding whole took one index already. Starting at 5 with eight messages, they carry 5 to 12
    // and the context ends at 6 + 7 = 13.
    context->frameIdx += uint32_t(n - 1);
    // The tiles and rectangles now belong to the new messages.
    std::free(whole->tiles);
    std::free(whole);
    *numMessages = n;
    return messages;
}
