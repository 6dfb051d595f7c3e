// Fast-path updates: headers, decompression, reassembly and the update codes.

#include "RDP/update/RdpFastPath.h"
#include "RDP/portability/WinLog.h"

#include "RDP/codec/BulkDecompression.h"
#include "RizuDuvadudova/YLog.h"
#include "RDP/update/RdpUpdate.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kRdpFastPathTag = "fastpath";
constexpr uint8_t kFragmentSingle = 0;
constexpr uint8_t kFragmentLast = 1;
constexpr uint8_t kFragmentFirst = 2;
constexpr uint8_t kCompressionUsed = 2;

enum FastPathUpdateCode : uint8_t {
    kFpOrders = 0,
    kFpBitmap = 1,
    kFpPalette = 2,
    kFpSynchronize = 3,
    kFpSurfaceCommands = 4,
    kFpPointerHidden = 5,
    kFpPointerDefault = 6,
    kFpPointerPosition = 8,
    kFpColorPointer = 9,
    kFpCachedPointer = 10,
    kFpNewPointer = 11,
};

using PointerHandler = std::function<void(void*, const rdpUpdatePointer&)>;

int32_t firePointer(rdpUpdate* update, const PointerHandler& handler)
{
    if (handler) handler(update->context, update->pointer);
    return 0;
}

int32_t systemPointer(rdpUpdate* update, uint32_t type)
{
    update->pointer.systemPointerType = type;
    return firePointer(update, update->pointer.systemHandler);
}

int32_t ordersUpdate(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 2)) return -1;
    const uint16_t count = ws_get_u16(s);
    if (!update->dispatchOrder) return 0;
    update->orders.ordersEnded = false;
    for (uint16_t i = 0; i < count && !update->orders.ordersEnded; ++i)
        if (!update->dispatchOrder(s)) return -1;
    return 0;
}

int32_t bitmapUpdate(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 2)) return -1;
    if (ws_get_u16(s) != 1) return 0;
    if (!update_parse_bitmap_update(s, &update->last.bitmapUpdate)) return -1;
    update->onBitmapUpdate.fire(update->last.bitmapUpdate);
    return 0;
}

int32_t paletteUpdate(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 2)) return -1;
    if (ws_get_u16(s) != 2) return 0;
    if (!update_parse_palette(s, &update->last.palette)) return -1;
    update->onPalette.fire(update->last.palette);
    return 0;
}

uint64_t reassemblyLimit(const rdpFastPathState* state)
{
    if (state->reassemblyLimit == 0) return kFastPathReassemblyLimit;
    return std::min<uint64_t>(state->reassemblyLimit, kFastPathReassemblyLimit);
}

// Appends a fragment; false when the update would outgrow the limit or memory.
bool appendFragment(rdpFastPathState* state, uint8_t fragmentation, const uint8_t* data, uint32_t size)
{
    wStream* r = state->reassembly.get();
    if (fragmentation == kFragmentFirst) ws_to_start(r);
    if (ws_position(r) + size > reassemblyLimit(state)) {
        YLog(kRdpFastPathTag, nullptr, kYLogLevelDebug, "fragmented update of more than %llu bytes refused",
                static_cast<unsigned long long>(reassemblyLimit(state)));
        ws_to_start(r);
        return false;
    }
    if (!r->ensureRemainingCapacity(size)) return false;
    ws_put_bytes(r, data, size);
    return true;
}

} // namespace

rdpFastPathState* fastpath_state_create(rdpUpdate* update, rdp_mppc_dec* decompressor)
{
    auto* state = new rdpFastPathState;
    state->update = update;
    state->decompressor = decompressor;
    state->reassembly = YMake<wStream>();
    if (!state->reassembly->initWithCapacity(4096)) {
        delete state;
        return nullptr;
    }
    ws_to_start(state->reassembly.get());
    return state;
}

void fastpath_state_destroy(rdpFastPathState* state)
{
    delete state;
}

bool is_tpkt_pdu(const wStream* s)
{
    return ws_remaining(s) > 0 && *s->cursor == 3;
}

int32_t recv_update(rdpFastPathState* state, uint8_t updateCode, uint32_t size, wStream* s)
{
    rdpUpdate* update = state->update;
    rdpUpdatePointer& pointer = update->pointer;
    switch (updateCode) {
    case kFpOrders: return ordersUpdate(update, s);
    case kFpBitmap: return bitmapUpdate(update, s);
    case kFpPalette: return paletteUpdate(update, s);
    case kFpSynchronize:
        if (ws_remaining(s) > 1) ws_advance(s, 2);
        if (update->synchronizeHandler) update->synchronizeHandler(update->context);
        return 0;
    case kFpSurfaceCommands: return update_recv_surfcmds(update, size, s);
    case kFpPointerHidden: return systemPointer(update, 0);
    case kFpPointerDefault: return systemPointer(update, 0x7F00);
    case kFpPointerPosition:
        if (!update_parse_pointer_position(s, &pointer)) return -1;
        return firePointer(update, pointer.positionHandler);
    case kFpColorPointer:
        if (!update_parse_pointer_color(s, &pointer.colorPointer)) return -1;
        return firePointer(update, pointer.colorHandler);
    case kFpCachedPointer:
        if (!update_parse_pointer_cached(s, &pointer)) return -1;
        return firePointer(update, pointer.cachedHandler);
    case kFpNewPointer:
        if (!update_parse_pointer_new(s, &pointer.newPointer)) return -1;
        return firePointer(update, pointer.newHandler);
    default:
        wpl_log("hrdp.update", kYLogLevelDebug, "Warning %s (%d): unknown updateCode 0x%X\n", "recv_update", 260, unsigned(updateCode));
        return 0;
    }
}

int32_t fastpath_process_update_fragment(rdpFastPathState* state, wStream* s)
{
    if (!ws_has(s, 1)) return -1;
    const uint8_t header = ws_get_u8(s);
    const uint8_t updateCode = header & 0x0F;
    const uint8_t fragmentation = (header >> 4) & 0x03;
    uint8_t compressionFlags = 0;
    if ((header >> 6) == kCompressionUsed) {
        if (!ws_has(s, 1)) return -1;
        compressionFlags = ws_get_u8(s);
    }
    if (!ws_has(s, 2)) return -1;
    uint32_t size = ws_get_u16(s);
    if (!ws_has(s, size)) return -1;
    const uint64_t next = ws_position(s) + size;

    YSmartPtr<wStream> view = YMake<wStream>();
    view->initWithBuffer(s->cursor, size, false);
    int32_t result = 0;
    bool usable = true;
    if (compressionFlags & PACKET_COMPRESSED) {
        uint32_t offset = 0;
        uint32_t length = 0;
        if (state->decompressor &&
            decompress_rdp(state->decompressor, s->cursor, int(size), compressionFlags, &offset, &length)) {
            view->initWithBuffer(state->decompressor->history_buf + offset, length, false);
            size = length;
        } else {
            YLog(kRdpFastPathTag, nullptr, kYLogLevelDebug, "decompress_rdp() failed\n");
            usable = false;
        }
    }
    if (usable && fragmentation == kFragmentSingle) {
        result = recv_update(state, updateCode, size, view.get());
    } else if (usable) {
        if (!appendFragment(state, fragmentation, view->data, size)) return -1;
        if (fragmentation == kFragmentLast) {
            wStream* r = state->reassembly.get();
            const uint64_t total = ws_position(r);
            YSmartPtr<wStream> whole = YMake<wStream>();
            whole->initWithBuffer(r->data, total, false);
            ws_to_start(r);
            result = recv_update(state, updateCode, uint32_t(total), whole.get());
        }
    }
    ws_move_to(s, next);
    return result < 0 ? -1 : result;
}

int32_t fastpath_process_updates(rdpFastPathState* state, wStream* s)
{
    state->update->onPaintBegin.fire();
    while (ws_remaining(s) > 2)
        if (fastpath_process_update_fragment(state, s) < 0) return -1;
    state->update->onPaintEnd.fire();
    return 0;
}
