// The server's Demand Active and the readers of its capability sets: what each set changes in the
// settings record of the client.

#include "RDP/core/RdpCapabilities.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"

namespace {

constexpr const char* kRdpCapabilitiesTag = "capabilities";
constexpr uint16_t kGeneralFastPathOutput = 0x0001;
constexpr uint16_t kGeneralSaltedMac = 0x0010;
constexpr uint16_t kInputFastPath = 0x0008;
constexpr uint16_t kInputFastPath2 = 0x0020;
constexpr uint16_t kInputUnicode = 0x0010;
constexpr uint16_t kInputHorizontalWheel = 0x0100;

// Takes exactly the 20 bytes that minimumBody guarantees. In the server role only the peer's
// system kind is kept.
bool capsTakeGeneral(wStream* s, rdpClientSettings* settings)
{
    const uint16_t osMajor = ws_get_u16(s);
    const uint16_t osMinor = ws_get_u16(s);
    ws_advance(s, 6); // protocol version, pad, compression types
    const uint16_t extraFlags = ws_get_u16(s);
    ws_advance(s, 6); // update capability, remote unshare, compression level
    const uint8_t refreshRect = ws_get_u8(s);
    const uint8_t suppressOutput = ws_get_u8(s);
    if (settings->isServer) {
        settings->osMajorKind = osMajor;
        settings->osMinorKind = osMinor;
        return true;
    }
    // These three settings are only ever switched off here, so something the client has already
    // disabled stays disabled. The salted MAC flag, in contrast, follows the server both ways.
    if (!(extraFlags & kGeneralFastPathOutput)) settings->fastPathOutputOn = false;
    settings->serverSaltedMac = (extraFlags & kGeneralSaltedMac) != 0;
    if (refreshRect == 0) settings->refreshRectOn = false;
    if (suppressOutput == 0) settings->suppressOutputOn = false;
    return true;
}

bool capsTakeBitmap(wStream* s, rdpClientSettings* settings)
{
    const uint16_t preferredBpp = ws_get_u16(s);
    ws_advance(s, 6); // receive 1, 4 and 8 bits per pixel
    const uint16_t width = ws_get_u16(s);
    const uint16_t height = ws_get_u16(s);
    ws_advance(s, 2);
    const uint16_t resize = ws_get_u16(s);
    ws_advance(s, 8);
    // Only these depths have pixels a bitmap can be decoded into; any other would be drawn with
    // a format that neither the surface nor its readers have.
    if (preferredBpp != 8 && preferredBpp != 15 && preferredBpp != 16 && preferredBpp != 24 && preferredBpp != 32) {
        rdp_log(kRdpCapabilitiesTag, "refused colour depth %u", unsigned(preferredBpp));
        // Kept so that caps_take_demand_active_body can name the depth in the result text.
        settings->refusedColorDepth = int32_t(preferredBpp);
        return false;
    }
    if (preferredBpp != settings->colorDepth) settings->colorDepth = preferredBpp;
    if (resize == 0) settings->allowResize = false;
    // Without resizing the client keeps its own desktop size, and the server's width and height
    // are not even checked. A resize field of 0 in this set has the same effect.
    if (!settings->allowResize) return true;
    // A desktop the framebuffer bound refuses would ask the drawing layer for gigabytes.
    if (width == 0 || height == 0 || width > kRdpMaximumDesktopSide || height > kRdpMaximumDesktopSide) {
        rdp_log(kRdpCapabilitiesTag, "refused desktop size %ux%u", unsigned(width), unsigned(height));
        return false;
    }
    settings->desktopWidth = width;
    settings->desktopHeight = height;
    return true;
}

bool capsTakeOrder(wStream* s, rdpClientSettings* settings)
{
    ws_advance(s, 32);
    // Looks at the support table without moving the cursor, which is why the skip below covers the
    // table too. An order stays supported only if both sides have it: a 0 from the server clears
    // the entry, any other value leaves it alone.
    for (uint32_t i = 0; i < kRdpOrderSupportSize; ++i)
        if (s->cursor[i] == 0) settings->drawingOrderSupport[i] = 0;
    ws_advance(s, kRdpOrderSupportSize + 20);
    return true;
}

// The length is that of the whole set with its 4-byte header. Colour pointers can only be switched
// off, and the cache size is kept only in the server role.
bool capsTakePointer(wStream* s, rdpClientSettings* settings, uint16_t length)
{
    const uint16_t colorPointer = ws_get_u16(s);
    ws_advance(s, 2);
    const uint16_t pointerCacheSize = ws_get_u16(s);
    if (colorPointer == 0) settings->colorPointer = false;
    if (settings->isServer && length >= 10) settings->pointerCacheEntries = pointerCacheSize;
    return true;
}

bool capsTakeInput(wStream* s, rdpClientSettings* settings)
{
    const uint16_t flags = ws_get_u16(s);
    ws_advance(s, 2);
    settings->keyboardLayoutId = ws_get_u32(s);
    settings->keyboardKind = ws_get_u32(s);
    settings->keyboardSubKind = ws_get_u32(s);
    settings->keyboardFunctionKeyCount = ws_get_u32(s);
    ws_advance(s, 64);
    // The keyboard fields above are stored in both roles; the flags matter to the client alone.
    if (settings->isServer) return true;
    // Either of the two flags is enough to keep fast-path input.
    if (!(flags & (kInputFastPath | kInputFastPath2))) settings->fastPathInputOn = false;
    settings->unicodeKeyEvents = (flags & kInputUnicode) != 0;
    settings->horizontalWheel = (flags & kInputHorizontalWheel) != 0;
    return true;
}

bool capsTakeOffscreen(wStream* s, rdpClientSettings* settings)
{
    const uint32_t level = ws_get_u32(s);
    // The level can switch the cache on but not off, while size and slot count are overwritten
    // each time.
    if (level & 1) settings->offscreenCache = true;
    settings->offscreenCacheKilobytes = ws_get_u16(s);
    settings->offscreenCacheSlots = ws_get_u16(s);
    return true;
}

bool capsTakeNineGrid(wStream* s, rdpClientSettings* settings)
{
    const uint32_t level = ws_get_u32(s);
    if (level & 3) settings->drawNineGrid = true;
    settings->nineGridCacheSize = ws_get_u16(s);
    settings->nineGridCacheEntries = ws_get_u16(s);
    return true;
}

// Reads 12 of at least 36 body bytes. caps_take_sets logs the difference and moves on to the end
// of the set.
bool capsTakeGdiPlus(wStream* s, rdpClientSettings* settings)
{
    const uint32_t supportLevel = ws_get_u32(s);
    ws_advance(s, 4); // version
    const uint32_t cacheLevel = ws_get_u32(s);
    if (supportLevel & 1) settings->drawGdiPlus = true;
    if (cacheLevel & 1) settings->gdiPlusCache = true;
    return true;
}

bool capsTakeRail(wStream* s, rdpClientSettings* settings)
{
    const uint32_t level = ws_get_u32(s);
    // A server without RAIL is no error: remote app mode is switched off and the connection goes
    // on.
    if (!(level & 1)) {
        rdp_log(kRdpCapabilitiesTag, "server does not support RAIL");
        settings->remoteAppMode = false;
    }
    return true;
}

// Walks the codec list only to check that it fits; nothing is stored. The variable left follows
// the unread bytes of the set, so neither an entry nor its properties can run past the end.
bool capsTakeBitmapCodecs(wStream* s, uint16_t length)
{
    uint64_t left = length;
    const uint8_t count = ws_get_u8(s);
    --left;
    for (uint8_t i = 0; i < count; ++i) {
        // An entry has 19 fixed bytes: 16 of GUID, 1 of codec id and 2 of properties length. One
        // codec with 5 bytes of properties thus needs a body of 1 + 19 + 5 = 25.
        if (left < 19) return false;
        ws_advance(s, 17); // GUID and codec id
        const uint16_t propertiesLength = ws_get_u16(s);
        left -= 19;
        if (left < propertiesLength) return false;
        ws_advance(s, propertiesLength);
        left -= propertiesLength;
    }
    return true;
}

// The minimum body length (after the 4-byte header) of a set the client reads; 0 for none.
uint16_t minimumBody(uint16_t type)
{
    // The readers take their fixed fields without checking the length again, so a reader that is
    // made to read more needs a larger minimum here.
    switch (type) {
    case kCapsetGeneral: return 20;
    case kCapsetBitmap: return 24;
    case kCapsetOrder: return 84;
    case kCapsetBitmapCache:
    case kCapsetBitmapCacheV2: return 36;
    case kCapsetControl:
    case kCapsetActivation: return 8;
    case kCapsetBitmapCacheV3Codec: return 1;
    case kCapsetShare:
    case kCapsetColorCache:
    case kCapsetBrush:
    case kCapsetSound:
    case kCapsetBitmapCacheHostSupport:
    case kCapsetMultifragmentUpdate:
    case kCapsetFrameAcknowledge: return 4;
    case kCapsetPointer: return 6;
    case kCapsetVirtualChannel: return 4;
    case kCapsetInput: return 84;
    case kCapsetGlyphCache: return 48;
    case kCapsetOffscreenCache:
    case kCapsetDrawNineGridCache:
    case kCapsetSurfaceCommands: return 8;
    case kCapsetDrawGdiPlus: return 36;
    case kCapsetRail: return 4;
    case kCapsetWindowList: return 7;
    case kCapsetDesktopComposition:
    case kCapsetLargePointer: return 2;
    case kCapsetBitmapCodecs: return 1;
    default: return 0;
    }
}

bool capsTakeOne(wStream* s, rdpClientSettings* settings, uint16_t type, uint16_t body)
{
    // Types outside the known range are logged and accepted unread; the caller jumps over their
    // bytes.
    if (type == 0 || type == 11 || type > kCapsetFrameAcknowledge) {
        rdp_log(kRdpCapabilitiesTag, "unknown capability type %d\n", int(type));
        return true;
    }
    // The body excludes the 4-byte header: a general set of length 24 has a body of 20 and passes,
    // one of length 23 is refused.
    if (body < minimumBody(type)) {
        rdp_log(kRdpCapabilitiesTag, "capability set %u too short (%u bytes)", unsigned(type), unsigned(body));
        return false;
    }
    switch (type) {
    case kCapsetGeneral: return capsTakeGeneral(s, settings);
    case kCapsetBitmap: return capsTakeBitmap(s, settings);
    case kCapsetOrder: return capsTakeOrder(s, settings);
    case kCapsetPointer: return capsTakePointer(s, settings, uint16_t(body + 4));
    case kCapsetInput: return capsTakeInput(s, settings);
    case kCapsetSound:
        settings->soundBeeps = (ws_get_u16(s) & 1) != 0;
        ws_advance(s, 2);
        return true;
    case kCapsetGlyphCache:
        ws_advance(s, 44);
        settings->glyphCacheLevel = ws_get_u16(s);
        return true;
    case kCapsetOffscreenCache: return capsTakeOffscreen(s, settings);
    case kCapsetBitmapCacheHostSupport:
        if (ws_get_u8(s) & 1) settings->bitmapCacheHostRev2 = true;
        return true;
    case kCapsetVirtualChannel:
        if (settings->isServer) return true;
        ws_advance(s, 4);
        // The chunk size is an optional field. A body of 8 or more holds it behind the flags; a
        // body of 4 to 7 gives 1600.
        settings->channelChunkSize = body >= 8 ? ws_get_u32(s) : 1600;
        return true;
    case kCapsetDrawNineGridCache: return capsTakeNineGrid(s, settings);
    case kCapsetDrawGdiPlus: return capsTakeGdiPlus(s, settings);
    case kCapsetRail: return capsTakeRail(s, settings);
    case kCapsetMultifragmentUpdate: settings->multifragmentMaxSize = ws_get_u32(s); return true;
    // The presence of the set is all that is recorded.
    case kCapsetSurfaceCommands: settings->surfaceCommandsSeen = true; return true;
    case kCapsetBitmapCodecs: return capsTakeBitmapCodecs(s, body);
    case kCapsetFrameAcknowledge:
        if (settings->isServer) settings->unackedFrameLimit = ws_get_u32(s);
        return true;
    default: return true; // read only for its length
    }
}

// Standard security's flags, opened when sealed; false when the PDU cannot be opened.
bool openSecurity(rdpCore* core, wStream* s)
{
    // Without standard security nothing is consumed here, and the share control header comes next.
    if (!core->settings->useStandardSecurity) return true;
    uint16_t flags = 0;
    if (!rdp_security_flags_get(s, &flags)) return false;
    // For a PDU that is not sealed, rdp_plain_pdu_refused decides, and its answer is inverted
    // because true means go on here.
    if (!(flags & kSecEncrypt)) return !rdp_plain_pdu_refused(core);
    if (rdp_decrypt(core, s, uint32_t(ws_remaining(s)), flags)) return true;
    rdp_log(kRdpCapabilitiesTag, "rdp_decrypt failed\n");
    return false;
}

} // namespace

// Reads count sets in a row. Settings changed by earlier sets remain changed when a later one
// fails.
bool caps_take_sets(wStream* s, rdpClientSettings* settings, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t start = ws_position(s);
        if (!ws_has(s, 4)) {
            rdp_log(kRdpCapabilitiesTag, "error processing stream\n");
            return false;
        }
        const uint16_t type = ws_get_u16(s);
        const uint16_t length = ws_get_u16(s);
        // The type is marked as seen before its length is checked or its reader runs; the bound
        // keeps an unknown type from writing outside the array.
        if (type < kRdpCapabilitySeenSize) settings->serverCapabilitySeen[type] = 1;
        // The length includes the 4 header bytes, so 4 is an empty set. Testing for less than 4
        // first keeps the subtraction from wrapping.
        if (length < 4 || length - 4u > ws_remaining(s)) {
            rdp_log(kRdpCapabilitiesTag, "error processing stream\n");
            return false;
        }
        // Each reader sees only its own set, so a short set cannot read into the next one.
        const uint64_t end = start + length;
        const uint64_t used = ws_length(s);
        ws_set_length(s, end);
        const bool read = capsTakeOne(s, settings, type, uint16_t(length - 4));
        // The full length comes back before the result is looked at, so the stream is whole again
        // on failure too.
        ws_set_length(s, used);
        if (!read) return false;
        if (ws_position(s) != end)
            rdp_log(kRdpCapabilitiesTag, "incorrect offset, type:0x%02X actual:%d expected:%d\n", unsigned(type),
                    int(ws_position(s) - start), int(length));
        // The next set starts where this one's length says, however much its reader took, so sets
        // read only in part do no harm to those behind them.
        ws_move_to(s, end);
    }
    return true;
}

bool caps_take_demand_active_body(rdpCore* core, wStream* s, uint16_t pduSource)
{
    rdpClientSettings* settings = core->settings;
    settings->lastPduSource = pduSource;
    if (!ws_has(s, 8)) return false;
    settings->shareIdentifier = ws_get_u32(s);
    const uint16_t sourceDescriptorLength = ws_get_u16(s);
    ws_advance(s, 2); // lengthCombinedCapabilities
    // Asks for the descriptor plus the 4 bytes of count and padding behind it. The sum is made in
    // 64 bits, so a descriptor length of 65535 does not overflow.
    if (!ws_has(s, uint64_t(sourceDescriptorLength) + 4)) return false;
    ws_advance(s, sourceDescriptorLength);
    const uint16_t count = ws_get_u16(s);
    ws_advance(s, 2);
    // Cleared for each PDU, so a depth refused earlier is not reported again. The mark is -1
    // because 0 is itself a depth that can be refused.
    settings->refusedColorDepth = -1;
    if (!caps_take_sets(s, settings, count)) {
        rdp_log(kRdpCapabilitiesTag, "rdp_read_capability_sets failed\n");
        if (settings->refusedColorDepth >= 0)
            core->result.lastResultText = YString::stringWithFormat(
                "the server asks for %d bits a pixel, a colour depth RDP does not have",
                settings->refusedColorDepth);
        return false;
    }
    return true;
}

// Reads from the start of the stream through the MCS header, security and share control header to
// the body. When false comes with otherType set, the PDU is intact but of another type, and the
// caller can still read it.
bool caps_take_demand_active(rdpCore* core, wStream* s, bool* otherType)
{
    if (otherType) *otherType = false;
    uint16_t length = 0;
    uint16_t channel = 0;
    ws_to_start(s);
    if (!rdp_mcs_header_get(core, s, &length, &channel)) return false;
    // True here means that a disconnect was seen, not that capabilities were read;
    // disconnectRequested tells the two apart.
    if (core->result.disconnectRequested) return true;
    if (!openSecurity(core, s)) return false;
    if (channel != kMcsGlobalChannelId) {
        rdp_log(kRdpCapabilitiesTag, "expected MCS_GLOBAL_CHANNEL_ID %04x, got %04x\n", unsigned(kMcsGlobalChannelId),
                unsigned(channel));
        return false;
    }
    // Taken after the security header has been consumed, so a PDU handed back is already opened
    // and must not be opened a second time.
    const uint64_t headerStart = ws_position(s);
    rdpShareControlHeader header{};
    if (!rdp_read_share_control_header(s, &header)) {
        rdp_log(kRdpCapabilitiesTag, "rdp_read_share_control_header failed\n");
        return false;
    }
    if (header.type != kPduTypeDemandActive) {
        // Data and redirection PDUs are handed back without a log line; other types are logged
        // first and then handed back the same way.
        if (header.type != kPduTypeData && header.type != kPduTypeServerRedirection)
            rdp_log(kRdpCapabilitiesTag, "expected PDU_TYPE_DEMAND_ACTIVE %04x, got %04x\n",
                    unsigned(kPduTypeDemandActive), unsigned(header.type));
        ws_move_to(s, headerStart);
        if (otherType) *otherType = true;
        return false;
    }
    ws_set_length(s, headerStart + header.totalLength);
    return caps_take_demand_active_body(core, s, header.source);
}

// Holds what the last general set read in the client role said; the server role does not write it.
bool caps_server_salted_mac(const rdpClientSettings* settings)
{
    return settings->serverSaltedMac;
}
