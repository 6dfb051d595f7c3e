#pragma once
// The update object: the hub between the readers of server output and everybody who draws or
// reacts. It parses the slow-path update, pointer and play-sound PDUs, the fast-path updates'
// bodies and the surface commands, keeps the last record of each kind and fires it at the
// handlers registered for it; its send slots carry the client's Refresh Rect, Suppress Output and
// Frame Acknowledge PDUs (filled in by the core).

#include "RDP/portability/wStream.h"
#include "RDP/update/RdpDelegateList.h"
#include "RDP/update/RdpOrders.h"
#include "RDP/update/RdpUpdateLastRecords.h"
#include "RDP/update/RdpUpdateOrderState.h"
#include "RDP/update/RdpUpdateSendSlots.h"
#include "RDP/update/RdpUpdateSurfaceCapture.h"

#include <cstdint>
#include <functional>
#include <vector>

struct rdpClientSettings;
struct rdpUpdateWindow;

struct rdpPointerColor {
    uint32_t cacheIndex, xPos, yPos, width, height, lengthAndMask, lengthXorMask;
    std::vector<uint8_t> xorMaskData;
    std::vector<uint8_t> andMaskData;
};

struct rdpPointerNew {
    uint32_t xorBpp = 0;
    rdpPointerColor colorPointer{};
};

struct rdpUpdatePointer {
    void* context = nullptr;
    std::function<void(void*, const rdpUpdatePointer&)> positionHandler, systemHandler, colorHandler, newHandler,
        cachedHandler;
    uint32_t xPos = 0, yPos = 0;
    uint32_t systemPointerType = 0;
    rdpPointerColor colorPointer{};
    rdpPointerNew newPointer{};
    uint32_t cacheIndex = 0;
};

struct rdpUpdate {
    void* context = nullptr;
    rdpClientSettings* settings = nullptr;
    RdpDelegateList<> onPaintBegin;
    RdpDelegateList<> onPaintEnd;
    RdpDelegateList<> onDesktopResize;
    std::function<void(void*)> synchronizeHandler;
    RdpDelegateList<const rdpBitmapUpdate&> onBitmapUpdate;
    RdpDelegateList<const rdpPalette&> onPalette;
    RdpDelegateList<const rdpPlaySound&> onPlaySound;
    RdpDelegateList<uint16_t> onKeyboardIndicators;
    rdpUpdatePointer pointer;
    // The orders reader of the drawing layer; without one an orders update is skipped.
    std::function<bool(wStream*)> dispatchOrder;
    RdpDelegateList<void*, const rdpSurfaceBits&> onSurfaceBits;
    std::function<void(void*, const rdpFrameMarker&)> frameMarkerHandler;
    // The drawing surface orders go to; 0xFFFF is the screen.
    RdpDelegateList<void*, uint32_t> onSwitchSurface;
    rdpUpdatePrimary primary;
    // Bounds of the primary order being drawn; no bounds (null) once it is done.
    RdpDelegateList<void*, const rdpOrderBounds*> onSetBounds;
    // The RemoteApp window orders' reader (alternate secondary type 11); without one they fail.
    std::function<bool(wStream*)> windowOrders;
    // The windowing orders' records and handler slots (RdpWindowOrders.h), owned.
    rdpUpdateWindow* window = nullptr;
    rdpUpdateSecondary secondary;
    rdpUpdateAltSec altsec;
    rdpUpdateSendSlots sendSlots;
    rdpUpdateOrderState orders;
    rdpUpdateSurfaceCapture capture;
    rdpUpdateLastRecords last;
};

rdpUpdate* update_object_create(void* context, rdpClientSettings* settings);
// Closes a capture file still open.
void update_object_destroy(rdpUpdate* update);

bool update_process_update_pdu(rdpUpdate* update, wStream* s);
bool update_process_pointer_pdu(rdpUpdate* update, wStream* s);
bool update_process_play_sound_pdu(rdpUpdate* update, wStream* s);
// A run of surface commands of size bytes: 0, or -1 for a short or unknown command.
int32_t update_recv_surfcmds(rdpUpdate* update, uint32_t size, wStream* s);
void update_clear_order_state(rdpUpdate* update);
// One order of an orders update (primary, secondary or alternate secondary); false fails the update.
bool update_dispatch_order(rdpUpdate* update, wStream* s);
bool update_dispatch_primary(rdpUpdate* update, wStream* s, uint8_t controlFlags);
void update_after_connect(rdpUpdate* update);
// Replays the surface commands of a capture file, each record between paint begin and end;
// false when the file does not open.
bool update_replay_capture(rdpUpdate* update, const char* path);

bool update_parse_bitmap_update(wStream* s, rdpBitmapUpdate* update);
bool update_parse_palette(wStream* s, rdpPalette* palette);
bool update_parse_pointer_position(wStream* s, rdpUpdatePointer* pointer);
bool update_parse_pointer_color(wStream* s, rdpPointerColor* pointer);
bool update_parse_pointer_new(wStream* s, rdpPointerNew* pointer);
bool update_parse_pointer_cached(wStream* s, rdpUpdatePointer* pointer);
