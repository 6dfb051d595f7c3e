// The slow-path update PDUs, the bitmap and palette records, the play-sound PDU and the order-state
// reset of each activation.

#include "RDP/update/RdpUpdate.h"

#include "RDP/update/RdpWindowOrders.h"

namespace {

constexpr uint16_t kUpdateTypeOrders = 0;
constexpr uint16_t kUpdateTypeBitmap = 1;
constexpr uint16_t kUpdateTypePalette = 2;
constexpr uint16_t kUpdateTypeSynchronize = 3;
constexpr uint32_t kInitialRectangleCapacity = 64;
constexpr uint32_t kScreenSurface = 0xFFFF;

bool updateParseBitmapRect(wStream* s, rdpBitmapData* rect)
{
    if (!ws_has(s, 18)) return false;
    rect->destLeft = ws_get_u16(s);
    rect->destTop = ws_get_u16(s);
    rect->destRight = ws_get_u16(s);
    rect->destBottom = ws_get_u16(s);
    rect->width = ws_get_u16(s);
    rect->height = ws_get_u16(s);
    rect->bitsPerPixel = ws_get_u16(s);
    rect->flags = ws_get_u16(s);
    rect->bitmapLength = ws_get_u16(s);
    rect->compressed = (rect->flags & 0x0001) != 0;
    if (rect->compressed && !(rect->flags & 0x0400)) {
        if (!ws_has(s, 8)) return false;
        rect->cbCompFirstRowSize = ws_get_u16(s);
        rect->cbCompMainBodySize = ws_get_u16(s);
        rect->cbScanWidth = ws_get_u16(s);
        rect->cbUncompressedSize = ws_get_u16(s);
        rect->bitmapLength = rect->cbCompMainBodySize;
    }
    if (!ws_has(s, rect->bitmapLength)) return false;
    rect->bitmapDataStream = s->cursor;
    ws_advance(s, rect->bitmapLength);
    return true;
}

// Orders go to the drawing layer's reader; without one they are passed over.
bool updateDispatchOrders(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 6)) return false;
    ws_advance(s, 2);
    const uint16_t count = ws_get_u16(s);
    ws_advance(s, 2);
    if (!update->dispatchOrder) return true;
    update->orders.ordersEnded = false;
    for (uint16_t i = 0; i < count && !update->orders.ordersEnded; ++i)
        if (!update->dispatchOrder(s)) return false;
    return true;
}

} // namespace

rdpUpdate* update_object_create(void* context, rdpClientSettings* settings)
{
    auto* update = new rdpUpdate;
    update->context = context;
    update->settings = settings;
    update->pointer.context = context;
    update->last.bitmapUpdate.capacity = kInitialRectangleCapacity;
    update->last.bitmapUpdate.rectangles.resize(kInitialRectangleCapacity);
    update->orders.primaryRecords.orderInfo.orderType = 1;
    update->dispatchOrder = [update](wStream* s) { return update_dispatch_order(update, s); };
    update->windowOrders = [update](wStream* s) { return window_recv_order(update, s); };
    update->window = new rdpUpdateWindow;
    update->window->context = context;
    return update;
}

void update_object_destroy(rdpUpdate* update)
{
    if (!update) return;
    delete update->window;
    delete update;
}

bool update_parse_bitmap_update(wStream* s, rdpBitmapUpdate* update)
{
    if (!ws_has(s, 2)) return false;
    update->numberRectangles = ws_get_u16(s);
    if (update->numberRectangles > update->capacity) {
        update->capacity = update->numberRectangles * 2;
        update->rectangles.resize(update->capacity);
    }
    for (uint32_t i = 0; i < update->numberRectangles; ++i) {
        update->rectangles[i] = rdpBitmapData{};
        if (!updateParseBitmapRect(s, &update->rectangles[i])) return false;
    }
    return true;
}

bool update_parse_palette(wStream* s, rdpPalette* palette)
{
    if (!ws_has(s, 6)) return false;
    ws_advance(s, 2);
    uint32_t count = ws_get_u32(s);
    if (count > 256) count = 256;
    if (ws_remaining(s) < uint64_t(count) * 3) return false;
    palette->numberColors = count;
    for (uint32_t i = 0; i < count; ++i) {
        rdpPaletteEntry& entry = palette->entries[i];
        entry.red = ws_get_u8(s);
        entry.green = ws_get_u8(s);
        entry.blue = ws_get_u8(s);
    }
    return true;
}

bool update_process_update_pdu(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 2)) return false;
    const uint16_t type = ws_get_u16(s);
    update->onPaintBegin.fire();
    switch (type) {
    case kUpdateTypeOrders:
        if (!updateDispatchOrders(update, s)) return false;
        break;
    case kUpdateTypeBitmap:
        if (!update_parse_bitmap_update(s, &update->last.bitmapUpdate)) return false;
        update->onBitmapUpdate.fire(update->last.bitmapUpdate);
        break;
    case kUpdateTypePalette:
        if (!update_parse_palette(s, &update->last.palette)) return false;
        update->onPalette.fire(update->last.palette);
        break;
    case kUpdateTypeSynchronize:
        if (ws_has(s, 2)) ws_advance(s, 2);
        if (update->synchronizeHandler) update->synchronizeHandler(update->context);
        break;
    default: break;
    }
    update->onPaintEnd.fire();
    return true;
}

bool update_process_play_sound_pdu(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 8)) return false;
    update->last.playSound.duration = ws_get_u32(s);
    update->last.playSound.frequency = ws_get_u32(s);
    update->onPlaySound.fire(update->last.playSound);
    return true;
}

void update_clear_order_state(rdpUpdate* update)
{
    update->orders.primaryRecords = rdpPrimaryRecords{};
    update->orders.primaryRecords.orderInfo.orderType = 1;
    if (update->orders.beforeFirstActivation) return;
    update->orders.switchSurfaceBitmapId = kScreenSurface;
    update->onSwitchSurface.fire(update->context, kScreenSurface);
}

void update_after_connect(rdpUpdate* update)
{
    update->orders.switchSurfaceBitmapId = kScreenSurface;
    update->onSwitchSurface.fire(update->context, kScreenSurface);
    update->orders.beforeFirstActivation = false;
}
