#pragma once
// The RemoteApp windowing orders (alternate secondary type 11): windows with their state, icons
// and cached icons, notification-area icons and the desktop, read into records of the update
// object and handed to its window handler slots.

#include "RDP/encoding/RailOrders.h"
#include "RDP/portability/wStream.h"

#include <cstdint>
#include <functional>

struct rdpUpdate;

// Buffers from the C allocator.
struct rdpIconInfo {
    uint32_t cacheEntry, cacheId, bpp, width, height, cbColorTable, cbBitsMask, cbBitsColor;
    uint8_t* bitsMask;
    uint8_t* colorTable;
    uint8_t* bitsColor;
};

// A copy of each bitmap whose length and pointer are both set (the others null); null when
// memory is short.
rdpIconInfo* icon_info_copy(const rdpIconInfo* icon);
void icon_info_free(rdpIconInfo* icon);

struct rdpWindowOrderInfo {
    uint32_t windowId, fieldFlags, notifyIconId;
};

enum : uint32_t {
    kRdpWindowOrderTypeWindow = 0x01000000,
    kRdpWindowOrderTypeNotify = 0x02000000,
    kRdpWindowOrderTypeDesktop = 0x04000000,
    kRdpWindowOrderStateNew = 0x10000000,
    kRdpWindowOrderStateDeleted = 0x20000000,
    kRdpWindowOrderIcon = 0x40000000,
    kRdpWindowOrderCachedIcon = 0x80000000,
    kRdpWindowOrderFieldOwner = 0x00000002,
    kRdpWindowOrderFieldTitle = 0x00000004,
    kRdpWindowOrderFieldStyle = 0x00000008,
    kRdpWindowOrderFieldShow = 0x00000010,
    kRdpWindowOrderFieldResizeMarginX = 0x00000080,
    kRdpWindowOrderFieldWindowRects = 0x00000100,
    kRdpWindowOrderFieldVisibility = 0x00000200,
    kRdpWindowOrderFieldWindowSize = 0x00000400,
    kRdpWindowOrderFieldWindowOffset = 0x00000800,
    kRdpWindowOrderFieldVisibleOffset = 0x00001000,
    kRdpWindowOrderFieldBigIcon = 0x00002000,
    kRdpWindowOrderFieldClientOffset = 0x00004000,
    kRdpWindowOrderFieldClientDelta = 0x00008000,
    kRdpWindowOrderFieldClientSize = 0x00010000,
    kRdpWindowOrderFieldRPContent = 0x00020000,
    kRdpWindowOrderFieldRootParent = 0x00040000,
    kRdpWindowOrderFieldResizeMarginY = 0x08000000,
    kRdpWindowOrderNoDesktopMonitoring = 0x00000001,
    kRdpWindowOrderFieldDesktopZOrder = 0x00000010,
    kRdpWindowOrderFieldDesktopActive = 0x00000020,
    kRdpWindowOrderFieldNotifyTip = 0x00000001,
    kRdpWindowOrderFieldNotifyInfoTip = 0x00000002,
    kRdpWindowOrderFieldNotifyState = 0x00000004,
    kRdpWindowOrderFieldNotifyVersion = 0x00000008,
};

// The rectangle arrays are the record's until a handler takes them (and sets them null); the
// record frees what is left when the next order is read and with the update object.
struct rdpWindowStateOrder {
    uint32_t ownerWindowId, style, extendedStyle, showState;
    RAIL_UNICODE_STRING titleInfo;
    int32_t clientOffsetX, clientOffsetY;
    uint32_t clientAreaWidth, clientAreaHeight;
    uint32_t resizeMarginLeft, resizeMarginRight, resizeMarginTop, resizeMarginBottom;
    uint32_t RPContent, rootParentHandle;
    int32_t windowOffsetX, windowOffsetY, windowClientDeltaX, windowClientDeltaY;
    uint32_t windowWidth, windowHeight;
    uint32_t numWindowRects;
    RECTANGLE_16* windowRects;
    int32_t visibleOffsetX, visibleOffsetY;
    uint32_t numVisibilityRects;
    RECTANGLE_16* visibilityRects;
};

// The icon is the handler's: it frees it with icon_info_free or keeps it.
struct rdpWindowIconOrder {
    rdpIconInfo* iconInfo;
};

struct rdpWindowCachedIconOrder {
    uint32_t cacheEntry, cacheId;
};

struct rdpNotifyInfoTip {
    uint32_t timeout, infoFlags;
    RAIL_UNICODE_STRING text, title;
};

struct rdpNotifyIconStateOrder {
    uint32_t version;
    RAIL_UNICODE_STRING toolTip;
    rdpNotifyInfoTip infoTip;
    uint32_t state;
    rdpIconInfo icon;
    rdpWindowCachedIconOrder cachedIcon;
};

struct rdpMonitoredDesktopOrder {
    uint32_t activeWindowId, numWindowIds;
    uint32_t* windowIds;
};

struct rdpUpdateWindow {
    void* context = nullptr;
    std::function<void(void*, const rdpWindowOrderInfo*, rdpWindowStateOrder*)> windowCreateHandler,
        windowUpdateHandler;
    std::function<void(void*, const rdpWindowOrderInfo*, rdpWindowIconOrder*)> windowIconHandler;
    std::function<void(void*, const rdpWindowOrderInfo*, const rdpWindowCachedIconOrder*)> windowCachedIconHandler;
    std::function<void(void*, const rdpWindowOrderInfo*)> windowDeleteHandler;
    std::function<void(void*, const rdpWindowOrderInfo*, const rdpNotifyIconStateOrder*)> notifyIconCreateHandler,
        notifyIconUpdateHandler;
    std::function<void(void*, const rdpWindowOrderInfo*)> notifyIconDeleteHandler;
    std::function<void(void*, const rdpWindowOrderInfo*, const rdpMonitoredDesktopOrder*)> monitoredDesktopHandler;
    std::function<void(void*, const rdpWindowOrderInfo*)> nonMonitoredDesktopHandler;
    rdpWindowOrderInfo orderInfo{};
    rdpWindowStateOrder windowState{};
    rdpWindowIconOrder windowIcon{};
    rdpWindowCachedIconOrder cachedIcon{};
    rdpNotifyIconStateOrder notifyIconState{};
    rdpMonitoredDesktopOrder monitoredDesktop{};

    rdpUpdateWindow() = default;
    ~rdpUpdateWindow();
    rdpUpdateWindow(const rdpUpdateWindow&) = delete;
    rdpUpdateWindow& operator=(const rdpUpdateWindow&) = delete;
};

// One windowing order; false for a short one (no handler is called).
bool window_recv_order(rdpUpdate* update, wStream* s);
bool window_read_icon_info(wStream* s, rdpIconInfo* icon);
bool window_read_cached_icon(wStream* s, rdpWindowCachedIconOrder* cached);
bool window_read_window_state(wStream* s, const rdpWindowOrderInfo* info, rdpWindowStateOrder* state);
bool window_read_notify_state(wStream* s, const rdpWindowOrderInfo* info, rdpNotifyIconStateOrder* state);
bool window_read_info_tip(wStream* s, rdpNotifyInfoTip* tip);
bool window_read_desktop(wStream* s, const rdpWindowOrderInfo* info, rdpMonitoredDesktopOrder* desktop);
