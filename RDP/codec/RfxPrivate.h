#pragma once
// What the RemoteFX decoder, encoder and tile pipeline share inside the library: the context's
// pools and threads, the layout of a pooled buffer and the warnings of the message parser.

#include "RDP/codec/Rfx.h"
#include "RDP/portability/WinThreadPool.h"

#include <cstddef>

struct wObjectPool;
struct wBufferPool;

// A pooled buffer holds three regions, one per colour component: 4096 coefficients 16 bytes into
// each, with 16 spare bytes on both sides for vectorised routines.
inline constexpr int kRfxRegionSize = 8192 + 32;
inline constexpr int kRfxBufferSize = 3 * kRfxRegionSize;
inline constexpr int kRfxRegionOffset = 16;

inline int16_t* rfx_region(void* buffer, int component)
{
    return reinterpret_cast<int16_t*>(static_cast<uint8_t*>(buffer) + component * kRfxRegionSize + kRfxRegionOffset);
}

// A pooled planes buffer and a pooled scratch buffer, taken once for a run of tiles.
struct RfxTileBuffers {
    void* planes;
    void* scratch;
};

// False, nothing taken, when the buffer pool cannot give both.
bool rfx_take_tile_buffers(RFX_CONTEXT* context, RfxTileBuffers* buffers);
void rfx_return_tile_buffers(RFX_CONTEXT* context, RfxTileBuffers* buffers);
// rfx_decode_tile with buffers the caller holds.
void rfx_decode_tile_with(RFX_CONTEXT* context, const RFX_TILE* tile, uint8_t* destination, int destinationStep,
                          const RfxTileBuffers& buffers);

// A tile the encoder hands to a pool worker and its context; result is the tile's outcome.
struct RFX_TILE_WORK_PARAM {
    RFX_TILE* tile;
    RFX_CONTEXT* context;
    int result;
};

struct RFX_CONTEXT_PRIV {
    wObjectPool* TilePool;
    wBufferPool* BufferPool;
    bool UseThreads;
    uint32_t MinThreadCount;
    uint32_t MaxThreadCount;
    PTP_POOL ThreadPool;
    TP_CALLBACK_ENVIRON ThreadPoolEnv;
    // The encoder's work items and their parameters, grown to the largest message so far.
    PTP_WORK* workObjects;
    RFX_TILE_WORK_PARAM* tileWorkParams;
    size_t workCapacity;
};

// "Warning <step> (<place>): <text>" and a line end on standard error.
void rfx_warn(const char* step, int place, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Grows the encoder's work arrays to hold count items; false when memory is short.
bool rfx_reserve_work(RFX_CONTEXT* context, size_t count);
