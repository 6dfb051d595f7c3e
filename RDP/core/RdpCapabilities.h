#pragma once
// The capability exchange: the server's Demand Active read and its capability sets merged into the
// settings record, and the client's Confirm Active with the sets that follow from the settings.
// Log tag "capabilities".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;
struct rdpClientSettings;

enum rdpCapabilitySetType : uint16_t {
    kCapsetGeneral = 1,
    kCapsetBitmap = 2,
    kCapsetOrder = 3,
    kCapsetBitmapCache = 4,
    kCapsetControl = 5,
    kCapsetBitmapCacheV3Codec = 6,
    kCapsetActivation = 7,
    kCapsetPointer = 8,
    kCapsetShare = 9,
    kCapsetColorCache = 10,
    kCapsetSound = 12,
    kCapsetInput = 13,
    kCapsetFont = 14,
    kCapsetBrush = 15,
    kCapsetGlyphCache = 16,
    kCapsetOffscreenCache = 17,
    kCapsetBitmapCacheHostSupport = 18,
    kCapsetBitmapCacheV2 = 19,
    kCapsetVirtualChannel = 20,
    kCapsetDrawNineGridCache = 21,
    kCapsetDrawGdiPlus = 22,
    kCapsetRail = 23,
    kCapsetWindowList = 24,
    kCapsetDesktopComposition = 25,
    kCapsetMultifragmentUpdate = 26,
    kCapsetLargePointer = 27,
    kCapsetSurfaceCommands = 28,
    kCapsetBitmapCodecs = 29,
    kCapsetFrameAcknowledge = 30,
};

// The largest desktop side a server may announce: a framebuffer beyond it is refused.
inline constexpr uint32_t kRdpMaximumDesktopSide = 16384;

// The whole PDU from its TPKT header: MCS header, security (decrypted), share control header and
// the Demand Active body. A PDU of another share control type fails with *otherType set, the
// cursor at its share control header, so the caller can hand it to the stray reader.
bool caps_take_demand_active(rdpCore* core, wStream* s, bool* otherType = nullptr);
// The Demand Active body after its share control header; pduSource is the header's.
bool caps_take_demand_active_body(rdpCore* core, wStream* s, uint16_t pduSource);
bool caps_send_confirm_active(rdpCore* core);
// The Confirm Active body from shareId on.
void caps_put_confirm_active(wStream* s, rdpClientSettings* settings);
bool caps_take_sets(wStream* s, rdpClientSettings* settings, uint16_t count);
// Whether the server's General set asked for the salted MAC.
bool caps_server_salted_mac(const rdpClientSettings* settings);
