/*
 * Reads one windowing order from a stream, stores it in the update object's window record and
 * calls the handler that fits it. window_recv_order takes the flags and picks the window,
 * notification or desktop branch; that branch reads the ids and the fields the flags announce,
 * then calls its handler if one is set. The record is reused from order to order, so a field whose
 * flag is clear keeps its earlier value. Buffers come from the C allocator and belong to the
 * record, except a window icon, which is handed to its handler.
 */
#include "RDP/update/RdpWindowOrders.h"

#include "RDP/encoding/RailHelpers.h"
#include "RDP/update/RdpUpdate.h"

#include <cstdlib>
#include <cstring>

namespace {

// The buffer resized to the bytes at the stream's cursor and filled from it (freed for 0).
bool windowOrdersTakeBytes(wStream* s, uint8_t** buffer, uint32_t length)
{
    // Handled apart because realloc with size 0 may return null, which the check below would take
    // for a lack of memory.
    if (length == 0) {
        std::free(*buffer);
        *buffer = nullptr;
        return true;
    }
    auto* bytes = static_cast<uint8_t*>(std::realloc(*buffer, length));
    // A failed realloc leaves the old block alive and *buffer still points to it, so the owner can
    // free it as usual.
    if (!bytes) return false;
    *buffer = bytes;
    // There is no length check here: the caller must have made sure that the stream holds all the
    // bytes.
    ws_get_bytes(s, bytes, length);
    return true;
}

// A count of 16 bits and that many rectangles into a new array that replaces the record's.
bool windowOrdersReadRects(wStream* s, uint32_t* count, RECTANGLE_16** rects)
{
    if (!ws_has(s, 2)) return false;
    // The count is only peeked at until the whole array is known to be there, so a short stream
    // keeps its cursor before the count. For 3 rectangles, 2 + 24 = 26 bytes are needed.
    const uint16_t n = ws_peek_u16(s);
    if (!ws_has(s, 2 + uint64_t(n) * 8)) return false;
    ws_advance(s, 2);
    // At least one element is allocated, so null means only that memory ran out; a count of 0
    // gives a non-null array.
    auto* list = static_cast<RECTANGLE_16*>(std::calloc(n ? n : 1, sizeof(RECTANGLE_16)));
    if (!list) return false;
    for (uint16_t i = 0; i < n; ++i) rail_read_rectangle(s, &list[i]);
    std::free(*rects);
    *rects = list;
    *count = n;
    return true;
}

// A clear bit is a success that reads nothing and leaves both outputs as they were. When the bit
// is set, all 8 bytes must be there before either output is written.
bool windowOrdersPair(wStream* s, uint32_t flags, uint32_t bit, uint32_t* a, uint32_t* b)
{
    if (!(flags & bit)) return true;
    if (!ws_has(s, 8)) return false;
    *a = ws_get_u32(s);
    *b = ws_get_u32(s);
    return true;
}

// The same rule for coordinates that may be negative: the bytes FF FF FF FF become -1.
bool windowOrdersSignedPair(wStream* s, uint32_t flags, uint32_t bit, int32_t* a, int32_t* b)
{
    if (!(flags & bit)) return true;
    if (!ws_has(s, 8)) return false;
    *a = int32_t(ws_get_u32(s));
    *b = int32_t(ws_get_u32(s));
    return true;
}

// bytes must be 1 or 4, since every width but 1 is read as 32 bits. A single byte is widened to
// fill the 32-bit field.
bool windowOrdersOne(wStream* s, uint32_t flags, uint32_t bit, uint32_t* value, uint32_t bytes)
{
    if (!(flags & bit)) return true;
    if (!ws_has(s, bytes)) return false;
    *value = bytes == 1 ? ws_get_u8(s) : ws_get_u32(s);
    return true;
}

// Frees the three buffers and zeroes the record but not the record itself, because the
// notification state embeds its icon. Zeroing makes a second call harmless.
void windowOrdersFreeIcon(rdpIconInfo* icon)
{
    std::free(icon->bitsMask);
    std::free(icon->colorTable);
    std::free(icon->bitsColor);
    *icon = {};
}

// The kinds are tested in a fixed order: icon, cached icon, deletion, then state. An icon bit
// therefore wins over a state bit. Flags 0x11000000 reach the create handler, and 0x01000000 the
// update handler.
bool windowOrdersWindow(rdpUpdate* u, wStream* s)
{
    rdpUpdateWindow& w = *u->window;
    if (!ws_has(s, 4)) return false;
    w.orderInfo.windowId = ws_get_u32(s);
    const uint32_t flags = w.orderInfo.fieldFlags;
    if (flags & kRdpWindowOrderIcon) {
        auto* icon = static_cast<rdpIconInfo*>(std::calloc(1, sizeof(rdpIconInfo)));
        if (!icon) return false;
        if (!window_read_icon_info(s, icon)) {
            // calloc zeroed the pointers, so this works however far the reader got.
            icon_info_free(icon);
            return false;
        }
        w.windowIcon.iconInfo = icon;
        if (w.windowIconHandler)
            w.windowIconHandler(u->context, &w.orderInfo, &w.windowIcon);
        else
            icon_info_free(icon);
        // By now the icon is either the handler's or freed, so the record must not keep the
        // pointer.
        w.windowIcon.iconInfo = nullptr;
        return true;
    }
    if (flags & kRdpWindowOrderCachedIcon) {
        if (!window_read_cached_icon(s, &w.cachedIcon)) return false;
        if (w.windowCachedIconHandler) w.windowCachedIconHandler(u->context, &w.orderInfo, &w.cachedIcon);
        return true;
    }
    if (flags & kRdpWindowOrderStateDeleted) {
        if (w.windowDeleteHandler) w.windowDeleteHandler(u->context, &w.orderInfo);
        return true;
    }
    // The state is read even without a handler, so that the cursor moves past the order. One
    // record serves all windows: handlers must go by fieldFlags, since other fields may come from
    // another window's order.
    if (!window_read_window_state(s, &w.orderInfo, &w.windowState)) return false;
    auto& handler = (flags & kRdpWindowOrderStateNew) ? w.windowCreateHandler : w.windowUpdateHandler;
    if (handler) handler(u->context, &w.orderInfo, &w.windowState);
    return true;
}

// Unlike in a window order, the icon bits here do not select a separate kind of order: they
// announce fields within the notification state.
bool windowOrdersNotify(rdpUpdate* u, wStream* s)
{
    rdpUpdateWindow& w = *u->window;
    if (!ws_has(s, 8)) return false;
    w.orderInfo.windowId = ws_get_u32(s);
    w.orderInfo.notifyIconId = ws_get_u32(s);
    const uint32_t flags = w.orderInfo.fieldFlags;
    if (flags & kRdpWindowOrderStateDeleted) {
        if (w.notifyIconDeleteHandler) w.notifyIconDeleteHandler(u->context, &w.orderInfo);
        return true;
    }
    if (!window_read_notify_state(s, &w.orderInfo, &w.notifyIconState)) return false;
    auto& handler = (flags & kRdpWindowOrderStateNew) ? w.notifyIconCreateHandler : w.notifyIconUpdateHandler;
    if (handler) handler(u->context, &w.orderInfo, &w.notifyIconState);
    return true;
}

bool windowOrdersDesktop(rdpUpdate* u, wStream* s)
{
    rdpUpdateWindow& w = *u->window;
    // This bit means that no desktop fields follow, so nothing more is read.
    if (w.orderInfo.fieldFlags & kRdpWindowOrderNoDesktopMonitoring) {
        if (w.nonMonitoredDesktopHandler) w.nonMonitoredDesktopHandler(u->context, &w.orderInfo);
        return true;
    }
    if (!window_read_desktop(s, &w.orderInfo, &w.monitoredDesktop)) return false;
    if (w.monitoredDesktopHandler) w.monitoredDesktopHandler(u->context, &w.orderInfo, &w.monitoredDesktop);
    return true;
}

} // namespace

// windowIcon needs no release here, because windowOrdersWindow settles its ownership within the
// call.
rdpUpdateWindow::~rdpUpdateWindow()
{
    rail_unicode_string_free(&windowState.titleInfo);
    std::free(windowState.windowRects);
    std::free(windowState.visibilityRects);
    rail_unicode_string_free(&notifyIconState.toolTip);
    rail_unicode_string_free(&notifyIconState.infoTip.text);
    rail_unicode_string_free(&notifyIconState.infoTip.title);
    windowOrdersFreeIcon(&notifyIconState.icon);
    std::free(monitoredDesktop.windowIds);
}

rdpIconInfo* icon_info_copy(const rdpIconInfo* icon)
{
    // A null icon gives an empty, zeroed record; a null result means only that memory ran out.
    auto* copy = static_cast<rdpIconInfo*>(std::calloc(1, sizeof(rdpIconInfo)));
    if (!copy || !icon) return copy;
    *copy = *icon;
    // The struct assignment copied the source's pointers. They are cleared before any allocation,
    // so that a failure below frees only the copy's own buffers.
    copy->bitsMask = copy->colorTable = copy->bitsColor = nullptr;
    const struct {
        uint8_t* const* from;
        uint32_t length;
        uint8_t** to;
    } parts[] = {{&icon->bitsMask, icon->cbBitsMask, &copy->bitsMask},
                 {&icon->colorTable, icon->cbColorTable, &copy->colorTable},
                 {&icon->bitsColor, icon->cbBitsColor, &copy->bitsColor}};
    for (const auto& part : parts) {
        if (!*part.from || !part.length) continue;
        *part.to = static_cast<uint8_t*>(std::malloc(part.length));
        if (!*part.to) {
            icon_info_free(copy);
            return nullptr;
        }
        std::memcpy(*part.to, *part.from, part.length);
    }
    return copy;
}

// Only for icons allocated on their own, as the struct itself is freed; the icon embedded in the
// notification state goes to windowOrdersFreeIcon.
void icon_info_free(rdpIconInfo* icon)
{
    if (!icon) return;
    windowOrdersFreeIcon(icon);
    std::free(icon);
}

// The icon's pointers must be null or from the C allocator, because the buffers are resized in
// place. A 16 by 16 icon at 32 bits with a 32-byte mask and 1024 colour bytes takes 8 + 4 + 32 +
// 1024 = 1068 bytes; no colour table length is sent at that depth.
bool window_read_icon_info(wStream* s, rdpIconInfo* icon)
{
    if (!ws_has(s, 8)) return false;
    icon->cacheEntry = ws_get_u16(s);
    icon->cacheId = ws_get_u8(s);
    icon->bpp = ws_get_u8(s);
    icon->width = ws_get_u16(s);
    icon->height = ws_get_u16(s);
    // The palette depths carry a colour table: 1, 4 and 8 bits, as servers send them.
    icon->cbColorTable = 0;
    if (icon->bpp == 1 || icon->bpp == 4 || icon->bpp == 8) {
        if (!ws_has(s, 2)) return false;
        icon->cbColorTable = ws_get_u16(s);
    }
    if (!ws_has(s, 4)) return false;
    icon->cbBitsMask = ws_get_u16(s);
    icon->cbBitsColor = ws_get_u16(s);
    // This one check covers the three unchecked copies below. The data comes as mask, colour
    // table, colour bits, although the table's length is sent first.
    if (!ws_has(s, uint64_t(icon->cbBitsMask) + icon->cbColorTable + icon->cbBitsColor)) return false;
    return windowOrdersTakeBytes(s, &icon->bitsMask, icon->cbBitsMask) &&
           windowOrdersTakeBytes(s, &icon->colorTable, icon->cbColorTable) &&
           windowOrdersTakeBytes(s, &icon->bitsColor, icon->cbBitsColor);
}

bool window_read_cached_icon(wStream* s, rdpWindowCachedIconOrder* cached)
{
    if (!ws_has(s, 3)) return false;
    cached->cacheEntry = ws_get_u16(s);
    cached->cacheId = ws_get_u8(s);
    return true;
}

bool window_read_window_state(wStream* s, const rdpWindowOrderInfo* info, rdpWindowStateOrder* w)
{
    const uint32_t f = info->fieldFlags;
    // Arrays an earlier order left behind (no window took them) go now.
    std::free(w->windowRects);
    std::free(w->visibilityRects);
    // Cleared before the first read that can fail, so that the destructor or the next order does
    // not free these arrays twice.
    w->windowRects = w->visibilityRects = nullptr;
    w->numWindowRects = w->numVisibilityRects = 0;
    // The fields are read in wire order, which is not the order of the bits: style (0x8) comes
    // before title (0x4). With only style and show set, 8 + 1 = 9 bytes are read. A short field
    // stops the reading, and fields already read stay changed.
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldOwner, &w->ownerWindowId, 4)) return false;
    if (!windowOrdersPair(s, f, kRdpWindowOrderFieldStyle, &w->style, &w->extendedStyle)) return false;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldShow, &w->showState, 1)) return false;
    if ((f & kRdpWindowOrderFieldTitle) && !rail_read_unicode_string(s, &w->titleInfo)) return false;
    if (!windowOrdersSignedPair(s, f, kRdpWindowOrderFieldClientOffset, &w->clientOffsetX, &w->clientOffsetY))
        return false;
    if (!windowOrdersPair(s, f, kRdpWindowOrderFieldClientSize, &w->clientAreaWidth, &w->clientAreaHeight))
        return false;
    if (!windowOrdersPair(s, f, kRdpWindowOrderFieldResizeMarginX, &w->resizeMarginLeft, &w->resizeMarginRight))
        return false;
    if (!windowOrdersPair(s, f, kRdpWindowOrderFieldResizeMarginY, &w->resizeMarginTop, &w->resizeMarginBottom))
        return false;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldRPContent, &w->RPContent, 1)) return false;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldRootParent, &w->rootParentHandle, 4)) return false;
    if (!windowOrdersSignedPair(s, f, kRdpWindowOrderFieldWindowOffset, &w->windowOffsetX, &w->windowOffsetY))
        return false;
    if (!windowOrdersSignedPair(s, f, kRdpWindowOrderFieldClientDelta, &w->windowClientDeltaX,
                                &w->windowClientDeltaY))
        return false;
    if (!windowOrdersPair(s, f, kRdpWindowOrderFieldWindowSize, &w->windowWidth, &w->windowHeight)) return false;
    if ((f & kRdpWindowOrderFieldWindowRects) && !windowOrdersReadRects(s, &w->numWindowRects, &w->windowRects))
        return false;
    if (!windowOrdersSignedPair(s, f, kRdpWindowOrderFieldVisibleOffset, &w->visibleOffsetX, &w->visibleOffsetY))
        return false;
    if ((f & kRdpWindowOrderFieldVisibility) &&
        !windowOrdersReadRects(s, &w->numVisibilityRects, &w->visibilityRects))
        return false;
    return true;
}

bool window_read_info_tip(wStream* s, rdpNotifyInfoTip* tip)
{
    if (!ws_has(s, 8)) return false;
    tip->timeout = ws_get_u32(s);
    tip->infoFlags = ws_get_u32(s);
    return rail_read_unicode_string(s, &tip->text) && rail_read_unicode_string(s, &tip->title);
}

bool window_read_notify_state(wStream* s, const rdpWindowOrderInfo* info, rdpNotifyIconStateOrder* n)
{
    const uint32_t f = info->fieldFlags;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldNotifyVersion, &n->version, 4)) return false;
    if ((f & kRdpWindowOrderFieldNotifyTip) && !rail_read_unicode_string(s, &n->toolTip)) return false;
    if ((f & kRdpWindowOrderFieldNotifyInfoTip) && !window_read_info_tip(s, &n->infoTip)) return false;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldNotifyState, &n->state, 4)) return false;
    // The embedded icon's buffers are resized from order to order rather than allocated anew.
    if ((f & kRdpWindowOrderIcon) && !window_read_icon_info(s, &n->icon)) return false;
    if ((f & kRdpWindowOrderCachedIcon) && !window_read_cached_icon(s, &n->cachedIcon)) return false;
    return true;
}

bool window_read_desktop(wStream* s, const rdpWindowOrderInfo* info, rdpMonitoredDesktopOrder* d)
{
    const uint32_t f = info->fieldFlags;
    if (!windowOrdersOne(s, f, kRdpWindowOrderFieldDesktopActive, &d->activeWindowId, 4)) return false;
    // Without a z-order the earlier list of windows and its count stay in place.
    if (!(f & kRdpWindowOrderFieldDesktopZOrder)) return true;
    if (!ws_has(s, 1)) return false;
    const uint8_t count = ws_peek_u8(s);
    // Three windows need 1 + 12 = 13 bytes; as above, the cursor stays before the count when they
    // are not all there.
    if (!ws_has(s, 1 + uint64_t(count) * 4)) return false;
    ws_advance(s, 1);
    // If this fails, the record still owns its old list. One element is the minimum, so an empty
    // list is not mistaken for a failure.
    auto* ids = static_cast<uint32_t*>(std::realloc(d->windowIds, (count ? count : 1) * sizeof(uint32_t)));
    if (!ids) return false;
    for (uint8_t i = 0; i < count; ++i) ids[i] = ws_get_u32(s);
    d->windowIds = ids;
    d->numWindowIds = count;
    return true;
}

bool window_recv_order(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 6)) return false;
    // The size is skipped, not used: how far the cursor moves depends on the flags alone.
    ws_advance(s, 2); // orderSize
    update->window->orderInfo.fieldFlags = ws_get_u32(s);
    const uint32_t flags = update->window->orderInfo.fieldFlags;
    // The type has to be settled first, because the lower bits are reused: 0x2 is the owner for a
    // window but the info tip for a notification icon. An order with none of the three types
    // succeeds without calling a handler.
    if (flags & kRdpWindowOrderTypeWindow) return windowOrdersWindow(update, s);
    if (flags & kRdpWindowOrderTypeNotify) return windowOrdersNotify(update, s);
    if (flags & kRdpWindowOrderTypeDesktop) return windowOrdersDesktop(update, s);
    return true;
}
