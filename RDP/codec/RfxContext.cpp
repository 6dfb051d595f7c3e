// The RemoteFX context: its tile and buffer pools, its thread pool sized from the registry and
// the processor count, and the message records both halves hand out.

#include "RDP/codec/Primitives.h"
#include "RDP/portability/WinLog.h"
#include "RDP/codec/RfxDwt.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/BufferPool.h"
#include "RDP/portability/ObjectPool.h"
#include "RDP/portability/WinRegistry.h"
#include "RDP/portability/WinSysInfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void* decoderTileNew()
{
    // The tile is zeroed, so every field not set below starts as 0 or null.
    auto* tile = static_cast<RFX_TILE*>(std::calloc(1, sizeof(RFX_TILE)));
    if (!tile) return nullptr;
    // Room for one 64 x 64 tile at four bytes a pixel, 16384 bytes, which matches the row step of
    // 256 that the decoder passes.
    tile->data = static_cast<uint8_t*>(std::calloc(1, 64 * 64 * 4));
    if (!tile->data) {
        std::free(tile);
        return nullptr;
    }
    // Marks the pixel buffer as owned by the tile. tileFree reads this flag to decide whether data
    // is freed with the record.
    tile->allocated = true;
    return tile;
}

void* encoderTileNew()
{
    // No pixel buffer is made here. Zeroing leaves allocated false, so tileFree will not free
    // whatever data points to later.
    return std::calloc(1, sizeof(RFX_TILE));
}

void tileClear(void* object)
{
    auto* tile = static_cast<RFX_TILE*>(object);
    // Clears position and stream references. The pixel buffer and the allocated flag are left
    // alone on purpose, so a decoder tile keeps its 16384 bytes from one use to the next, along
    // with the old pixels in them.
    tile->x = tile->y = 0;
    tile->YLen = tile->CbLen = tile->CrLen = 0;
    tile->YData = tile->CbData = tile->CrData = nullptr;
}

void tileFree(void* object)
{
    auto* tile = static_cast<RFX_TILE*>(object);
    if (!tile) return;
    if (tile->allocated) std::free(tile->data);
    std::free(tile);
}

void readRegistry(RFX_CONTEXT_PRIV* priv)
{
    HKEY key = nullptr;
    // Without the key the defaults set by rfx_context_new stay in force.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, REGISTRY_KEY_REMOTEFX, 0, KEY_READ, &key) != 0) return;
    // Overwrites the value only when the name exists and holds a REG_DWORD. In any other case the
    // default passed in survives.
    auto number = [key](const char* name, uint32_t& value) {
        DWORD type = 0, data = 0, size = sizeof data;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == 0 && type == REG_DWORD)
            value = data;
    };
    // The flag goes through a 32-bit number because the reader fills a uint32_t; any value but 0
    // turns threads on.
    uint32_t useThreads = priv->UseThreads ? 1 : 0;
    number("UseThreads", useThreads);
    priv->UseThreads = useThreads != 0;
    number("MinThreadCount", priv->MinThreadCount);
    number("MaxThreadCount", priv->MaxThreadCount);
    RegCloseKey(key);
}

bool startThreads(RFX_CONTEXT_PRIV* priv)
{
    // Built here, before any worker could be the first to ask for the table.
    primitives_get();
    priv->ThreadPool = CreateThreadpool(nullptr);
    if (!priv->ThreadPool) return false;
    InitializeThreadpoolEnvironment(&priv->ThreadPoolEnv);
    // Ties the environment to this pool, so work created with it runs on the context's own threads
    // and not on the process's default pool.
    SetThreadpoolCallbackPool(&priv->ThreadPoolEnv, priv->ThreadPool);
    // A minimum of 0, which the registry can set, skips the call. On failure the pool is already
    // stored in priv, so rfx_context_free closes it.
    if (priv->MinThreadCount && !SetThreadpoolThreadMinimum(priv->ThreadPool, priv->MinThreadCount)) return false;
    if (priv->MaxThreadCount) SetThreadpoolThreadMaximum(priv->ThreadPool, priv->MaxThreadCount);
    return true;
}

} // namespace

void rfx_warn(const char* step, int place, const char* format, ...)
{
    // A longer message is cut to 255 characters and its terminator.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The step and place number together tell which check spoke. The text says Warning, but it is
    // logged at debug level.
    wpl_log("hrdp.codec", kYLogLevelDebug, "Warning %s (%d): %s\n", step, place, text);
}

bool rfx_reserve_work(RFX_CONTEXT* context, size_t count)
{
    RFX_CONTEXT_PRIV* priv = context->priv;
    // The arrays grow and are not shrunk, so a smaller request, 0 included, costs nothing.
    if (count <= priv->workCapacity) return true;
    auto* objects = static_cast<PTP_WORK*>(std::realloc(priv->workObjects, count * sizeof(PTP_WORK)));
    if (!objects) return false;
    // Stored at once, because realloc may have released the old block. If the second realloc then
    // fails, this array is merely larger than workCapacity says and both stay usable.
    priv->workObjects = objects;
    auto* params =
        static_cast<RFX_TILE_WORK_PARAM*>(std::realloc(priv->tileWorkParams, count * sizeof(RFX_TILE_WORK_PARAM)));
    if (!params) return false;
    priv->tileWorkParams = params;
    // Raised last, so the capacity holds for both arrays at any return.
    priv->workCapacity = count;
    return true;
}

RFX_CONTEXT* rfx_context_new(bool encoder)
{
    auto* context = static_cast<RFX_CONTEXT*>(std::calloc(1, sizeof(RFX_CONTEXT)));
    if (!context) return nullptr;
    auto* priv = static_cast<RFX_CONTEXT_PRIV*>(std::calloc(1, sizeof(RFX_CONTEXT_PRIV)));
    // Attached before the checks, so rfx_context_free finds it on an early exit. Zeroed memory
    // lets that function tell which parts exist.
    context->priv = priv;
    context->encoder = encoder;
    if (!priv || !(priv->TilePool = ObjectPool_New(TRUE))) {
        rfx_context_free(context);
        return nullptr;
    }
    priv->TilePool->object.fnCreate = encoder ? encoderTileNew : decoderTileNew;
    priv->TilePool->object.fnInit = tileClear;
    priv->TilePool->object.fnFree = tileFree;
    priv->BufferPool = BufferPool_New(TRUE, kRfxBufferSize, 16);
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    priv->UseThreads = true;
    // Defaults come before readRegistry, which may replace them, and startThreads comes after it,
    // since it uses the final counts. A maximum of 0 means no maximum is set on the pool.
    priv->MinThreadCount = info.dwNumberOfProcessors;
    priv->MaxThreadCount = 0;
    readRegistry(priv);
    if (!priv->BufferPool || (priv->UseThreads && !startThreads(priv))) {
        rfx_context_free(context);
        return nullptr;
    }
    rfx_context_set_pixel_format(context, RDP_PIXEL_FORMAT_B8G8R8A8);
    context->dequantise_op = rfx_dequantise;
    context->quantise_op = rfx_quantise;
    context->dwt_inverse_op = rfx_dwt_2d_inverse;
    context->dwt_forward_op = rfx_dwt_2d_forward;
    context->state = RFX_STATE_SEND_HEADERS;
    return context;
}

void rfx_context_free(RFX_CONTEXT* context)
{
    if (!context) return;
    // Filled by the decoder with realloc; null if no quantisation set was read.
    std::free(context->quants);
    if (RFX_CONTEXT_PRIV* priv = context->priv) {
        ObjectPool_Free(priv->TilePool);
        // startThreads initialises the environment right after the pool is created, so a pool that
        // exists implies an environment to destroy.
        if (priv->ThreadPool) {
            DestroyThreadpoolEnvironment(&priv->ThreadPoolEnv);
            CloseThreadpool(priv->ThreadPool);
        }
        std::free(priv->workObjects);
        std::free(priv->tileWorkParams);
        BufferPool_Free(priv->BufferPool);
        std::free(priv);
    }
    std::free(context);
}

bool rfx_context_reset(RFX_CONTEXT* context, uint32_t width, uint32_t height)
{
    if (!context) return false;
    context->width = uint16_t(width);
    context->height = uint16_t(height);
    // Puts the context back to the state rfx_context_new gives it, with frame numbering starting
    // over.
    context->state = RFX_STATE_SEND_HEADERS;
    context->frameIdx = 0;
    return true;
}

void rfx_context_set_pixel_format(RFX_CONTEXT* context, RDP_PIXEL_FORMAT format)
{
    static const uint8_t bits[8] = {32, 32, 24, 24, 16, 16, 4, 8};
    context->pixel_format = format;
    // The table is indexed by the format's value. The unsigned cast sends a negative value past
    // the limit too, and whatever lies outside 0 to 7 gets 0 bits.
    context->bits_per_pixel = unsigned(format) < 8 ? bits[format] : 0;
}

void rfx_message_free(RFX_CONTEXT* context, RFX_MESSAGE* message)
{
    if (!message) return;
    // Rectangles belong to the message only when this flag is set, as rfx_process_message does.
    if (message->freeRects) std::free(message->rects);
    if (message->tiles) {
        for (int i = 0; i < message->numTiles; i++) {
            RFX_TILE* tile = message->tiles[i];
            // A message that failed while its tiles were being read has null slots after the last
            // tile taken.
            if (!tile) continue;
            if (tile->YCbCrData) {
                BufferPool_Return(context->priv->BufferPool, tile->YCbCrData);
                // Cleared before the tile goes back to the pool, because tileClear does not touch
                // this pointer and a later message would return the buffer twice.
                tile->YCbCrData = nullptr;
            }
            ObjectPool_Return(context->priv->TilePool, tile);
        }
        std::free(message->tiles);
    }
    // A message with freeArray set is not freed by itself; its contents are released all the same.
    if (!message->freeArray) std::free(message);
}

uint16_t rfx_message_get_tile_count(RFX_MESSAGE* message)
{
    return message->numTiles;
}

RFX_TILE* rfx_message_get_tile(RFX_MESSAGE* message, int index)
{
    // The index must be from 0 to the tile count less one. The tile stays the message's and goes
    // back to the pool with it.
    return message->tiles[index];
}

uint16_t rfx_message_get_rect_count(RFX_MESSAGE* message)
{
    return message->numRects;
}

RFX_RECT* rfx_message_get_rect(RFX_MESSAGE* message, int index)
{
    // Points into the message's own array, so it is valid until the message is freed.
    return &message->rects[index];
}
