// The client's Confirm Active: the fifteen capability sets it always sends and the optional ones
// the settings and the server's own sets call for, each written as the settings say.

#include "RDP/core/RdpCapabilities.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpShare.h"

#include <cstring>

namespace {

constexpr const char* kRdpConfirmActiveTag = "capabilities";
constexpr uint16_t kConfirmActiveOriginator = 0x03EA;
constexpr uint32_t kConfirmActiveStreamSize = 4096;

// A set's header is reserved, its body written, then the header filled in.
class CapsetWriter {
public:
    // Remembers where the set starts and skips four bytes, two for the type and two for the
    // length. Whatever is written to the stream while this object lives becomes the set's body, so
    // the object's scope decides where the set ends.
    CapsetWriter(wStream* s, uint16_t type) : s_(s), start_(ws_position(s)), type_(type) { ws_advance(s, 4); }
    // The length counts the header too: a body of 4 bytes gives 8. The position goes back to the
    // end afterwards, or the next set would overwrite this body. A writer has to be destroyed
    // before the next set begins, since its end is taken here.
    ~CapsetWriter()
    {
        const uint64_t end = ws_position(s_);
        ws_move_to(s_, start_);
        ws_put_u16(s_, type_);
        ws_put_u16(s_, uint16_t(end - start_));
        ws_move_to(s_, end);
    }

private:
    wStream* s_;
    uint64_t start_;
    uint16_t type_;
};

bool serverSent(const rdpClientSettings* settings, uint16_t type)
{
    // The type is used directly as the index, so a type passed here must lie within
    // serverCapabilitySeen.
    return settings->serverCapabilitySeen[type] != 0;
}

void capsPutGeneral(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetGeneral);
    // Two bits always go out and the others follow the settings. With fast-path output and the
    // salted MAC on and reconnecting off, the field is 0x0404 | 0x0001 | 0x0010 = 0x0415.
    uint16_t extraFlags = 0x0400 | 0x0004;
    if (settings->fastPathOutputOn) extraFlags |= 0x0001;
    if (settings->autoReconnect) extraFlags |= 0x0008;
    // Announcing the salted MAC here is the client's half of the agreement.
    // rdp_client_finish_activation turns it on after this PDU is sent, and only if the server
    // announced it as well.
    if (settings->saltedMac) extraFlags |= 0x0010;
    ws_put_u16(s, uint16_t(settings->osMajorKind));
    ws_put_u16(s, uint16_t(settings->osMinorKind));
    ws_put_u16(s, 0x0200);
    ws_put_u16(s, 0);
    ws_put_u16(s, 0);
    ws_put_u16(s, extraFlags);
    ws_put_zeros(s, 6);
    ws_put_u8(s, settings->refreshRectOn ? 1 : 0);
    ws_put_u8(s, settings->suppressOutputOn ? 1 : 0);
}

void capsPutBitmap(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetBitmap);
    // Below revision 6 the depth sent is 8 whatever colorDepth says.
    ws_put_u16(s, uint16_t(settings->rdpRevision < 6 ? 8 : settings->colorDepth));
    ws_put_u16(s, 1);
    ws_put_u16(s, 1);
    ws_put_u16(s, 1);
    ws_put_u16(s, uint16_t(settings->desktopWidth));
    ws_put_u16(s, uint16_t(settings->desktopHeight));
    ws_put_u16(s, 0);
    ws_put_u16(s, settings->allowResize ? 1 : 0);
    ws_put_u16(s, 1);
    ws_put_u8(s, 0);
    ws_put_u8(s, 0x08);
    ws_put_u16(s, 1);
    ws_put_u16(s, 0);
}

void capsPutOrder(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetOrder);
    // 0x00AA is 0x002A with bit 0x0080 added, and it is sent exactly when exFlags is not zero. A
    // new bit in exFlags needs its condition added here too, so that the two fields agree.
    const bool extra = settings->cacheBitmapV3 || settings->frameMarkerSupport;
    uint16_t exFlags = 0;
    if (settings->cacheBitmapV3) exFlags |= 2;
    if (settings->frameMarkerSupport) exFlags |= 4;
    ws_put_zeros(s, 16 + 4);
    ws_put_u16(s, 1);
    ws_put_u16(s, 20);
    ws_put_u16(s, 0);
    ws_put_u16(s, 1);
    ws_put_u16(s, 0);
    ws_put_u16(s, extra ? 0x00AA : 0x002A);
    ws_put_bytes(s, settings->drawingOrderSupport, kRdpOrderSupportSize);
    ws_put_u16(s, 0);
    ws_put_u16(s, exFlags);
    ws_put_u32(s, 0);
    ws_put_u32(s, 230400);
    ws_put_zeros(s, 8);
}

void capsPutBitmapCache(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetBitmapCache);
    // Bytes per pixel, rounded up: a depth of 15 gives (15 + 7) / 8 = 2, 24 gives 3 and 32 gives
    // 4. The cell sizes below scale with it, the largest at 32 bits being 4096 * 4 = 16384, which
    // still fits its 16-bit field.
    const uint16_t bytes = uint16_t((settings->colorDepth + 7) / 8);
    ws_put_zeros(s, 24);
    ws_put_u16(s, 200);
    ws_put_u16(s, uint16_t(256 * bytes));
    ws_put_u16(s, 600);
    ws_put_u16(s, uint16_t(1024 * bytes));
    ws_put_u16(s, 1000);
    ws_put_u16(s, uint16_t(4096 * bytes));
}

void capsPutBitmapCacheV2(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetBitmapCacheV2);
    ws_put_u16(s, settings->bitmapCacheHostRev2 ? 3 : 2);
    ws_put_u8(s, 0);
    ws_put_u8(s, uint8_t(settings->bitmapCacheCellCount));
    // All cells are written even when bitmapCacheCellCount is smaller, so the set's length does
    // not depend on how many are in use.
    for (uint32_t i = 0; i < kRdpBitmapCacheCellCount; ++i) {
        const rdpBitmapCacheCell& cell = settings->bitmapCacheCells[i];
        // The top bit marks a persistent cell and the rest is its entry count: 600 persistent
        // entries go out as 0x80000258. A count must therefore stay below 0x80000000.
        ws_put_u32(s, cell.entries | (cell.persistent ? 0x80000000u : 0));
    }
    ws_put_zeros(s, 12);
}

void capsPutPointer(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetPointer);
    ws_put_u16(s, settings->colorPointer ? 1 : 0);
    ws_put_u16(s, uint16_t(settings->pointerCacheEntries));
    // The last field exists only with large pointers, so the whole set is 8 bytes without it and
    // 10 with it. The length in the header is what tells the two forms apart.
    if (settings->largePointer) ws_put_u16(s, uint16_t(settings->pointerCacheEntries));
}

void capsPutInput(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetInput);
    // The fast-path value is 0x0015 with the bits 0x0028 added, so the other input flags are the
    // same in both cases.
    ws_put_u16(s, settings->fastPathInputOn ? 0x003D : 0x0015);
    ws_put_u16(s, 0);
    ws_put_u32(s, settings->keyboardLayoutId);
    ws_put_u32(s, settings->keyboardKind);
    ws_put_u32(s, settings->keyboardSubKind);
    ws_put_u32(s, settings->keyboardFunctionKeyCount);
    ws_put_zeros(s, 64);
}

void capsPutGlyphCache(wStream* s, const rdpClientSettings* settings)
{
    CapsetWriter set(s, kCapsetGlyphCache);
    for (uint32_t i = 0; i < kRdpGlyphCacheCount; ++i) {
        ws_put_u16(s, settings->glyphCacheDefinitions[i].entries);
        ws_put_u16(s, settings->glyphCacheDefinitions[i].maximumCellSize);
    }
    // The fragment cache's definition is held by pointer and read without a condition, so the
    // settings must have one by the time a Confirm Active is built.
    ws_put_u16(s, settings->fragmentCacheDefinition->entries);
    ws_put_u16(s, settings->fragmentCacheDefinition->maximumCellSize);
    ws_put_u16(s, uint16_t(settings->glyphCacheLevel));
    ws_put_u16(s, 0);
}

// A set whose body is the given 16-bit fields.
void capsPutWords(wStream* s, uint16_t type, std::initializer_list<uint16_t> words)
{
    // Each word adds two bytes: {2, 0} makes a body of 4 and a set of 8.
    CapsetWriter set(s, type);
    for (uint16_t word : words)
        ws_put_u16(s, word);
}

// Writes nine sets whatever the settings say, which is part of the fixed 15 that
// caps_put_confirm_active counts. Adding or removing one here means changing that number.
void capsPutSmallSets(wStream* s, const rdpClientSettings* settings)
{
    capsPutWords(s, kCapsetBrush, {2, 0});
    capsPutGlyphCache(s, settings);
    {
        // The inner block closes this set before the sound set starts. Without it the writer would
        // live to the end of the function and its length would take in all the sets after it.
        CapsetWriter set(s, kCapsetVirtualChannel);
        ws_put_u32(s, 0);
        ws_put_u32(s, settings->channelChunkSize);
    }
    capsPutWords(s, kCapsetSound, {uint16_t(settings->soundBeeps ? 1 : 0), 0});
    capsPutWords(s, kCapsetShare, {uint16_t(settings->isServer ? 0x03EA : 0), 0});
    capsPutWords(s, kCapsetFont, {1, 0});
    capsPutWords(s, kCapsetControl, {0, 0, 2, 2});
    capsPutWords(s, kCapsetColorCache, {6, 0});
    capsPutWords(s, kCapsetActivation, {0, 0, 0, 0});
}

// Writes 16 bytes: the first three parts as numbers in the stream's byte order, the last eight
// bytes as they stand.
void putGuid(wStream* s, uint32_t a, uint16_t b, uint16_t c, const uint8_t (&d)[8])
{
    ws_put_u32(s, a);
    ws_put_u16(s, b);
    ws_put_u16(s, c);
    ws_put_bytes(s, d, 8);
}

// Writes exactly 49 bytes, and the nested lengths are constants that must agree with it. The first
// three fields take 12, which leaves the 37 sent in the third. That 37 is a block of 8 and one of
// 29, and the 29 is 13 bytes of header and two entries of 8.
void capsPutRemoteFxProperties(wStream* s, const rdpClientSettings* settings)
{
    ws_put_u32(s, 49);
    ws_put_u32(s, settings->remoteFxCaptureNonCac ? 1 : 0);
    ws_put_u32(s, 37);
    ws_put_u16(s, 0xCBC0);
    ws_put_u32(s, 8);
    ws_put_u16(s, 1);
    ws_put_u16(s, 0xCBC1);
    ws_put_u32(s, 29);
    ws_put_u8(s, 1);
    ws_put_u16(s, 0xCFC0);
    ws_put_u16(s, 2);
    ws_put_u16(s, 8);
    // The two entries differ only in their last byte. A third would add 8 bytes, so the count of 2
    // above would become 3 and the lengths 29, 37 and 49 would become 37, 45 and 57, the last also
    // where capsPutBitmapCodecs announces it.
    for (uint8_t entropy : {uint8_t(1), uint8_t(4)}) {
        ws_put_u16(s, 0x0100);
        ws_put_u16(s, 64);
        ws_put_u8(s, uint8_t(settings->remoteFxMode));
        ws_put_u8(s, 1);
        ws_put_u8(s, 1);
        ws_put_u8(s, entropy);
    }
}

void capsPutBitmapCodecs(wStream* s, const rdpClientSettings* settings)
{
    static const uint8_t kRemoteFx[8] = {0xAF, 0xB3, 0xB7, 0x3C, 0x9C, 0x6F, 0x78, 0x86};
    static const uint8_t kNsCodec[8] = {0x58, 0x9F, 0xAE, 0x2D, 0x1A, 0x87, 0xE2, 0xD6};
    static const uint8_t kJpeg[8] = {0x86, 0x9A, 0xCB, 0x8B, 0x37, 0xB6, 0x62, 0x37};
    CapsetWriter set(s, kCapsetBitmapCodecs);
    // The count is the sum of the same three settings that guard the blocks below, so a codec
    // added there must be added here. With none on, the set still goes out with a count of 0 and a
    // length of 5.
    ws_put_u8(s, uint8_t(int(settings->remoteFxCodecOn) + int(settings->nsCodecOn) + int(settings->jpegCodecOn)));
    if (settings->remoteFxCodecOn) {
        putGuid(s, 0x76772F12, 0xBD72, 0x4463, kRemoteFx);
        ws_put_u8(s, 3);
        // The size of what capsPutRemoteFxProperties writes next. It is not measured, so it must
        // change together with that function.
        ws_put_u16(s, 49);
        capsPutRemoteFxProperties(s, settings);
    }
    if (settings->nsCodecOn) {
        putGuid(s, 0xCA8D1BB9, 0x000F, 0x154F, kNsCodec);
        ws_put_u8(s, 1);
        ws_put_u16(s, 3);
        ws_put_u8(s, 1);
        ws_put_u8(s, 1);
        ws_put_u8(s, 3);
    }
    if (settings->jpegCodecOn) {
        putGuid(s, 0x430C9EED, 0x1BAF, 0x4CE6, kJpeg);
        ws_put_u8(s, 2);
        ws_put_u16(s, 1);
        ws_put_u8(s, uint8_t(settings->jpegCodecQuality));
    }
}

// The optional sets in their order; returns how many were written.
uint16_t capsPutOptionalSets(wStream* s, rdpClientSettings* settings)
{
    // Each block adds to the count beside the set it writes. The total ends up in the PDU's set
    // count, so a set written without its increment would make that count wrong.
    uint16_t count = 0;
    if (settings->offscreenCache) {
        CapsetWriter set(s, kCapsetOffscreenCache);
        ws_put_u32(s, 1);
        ws_put_u16(s, uint16_t(settings->offscreenCacheKilobytes));
        ws_put_u16(s, uint16_t(settings->offscreenCacheSlots));
        ++count;
    }
    if (settings->drawNineGrid) {
        CapsetWriter set(s, kCapsetDrawNineGridCache);
        ws_put_u32(s, 2);
        ws_put_u16(s, uint16_t(settings->nineGridCacheSize));
        ws_put_u16(s, uint16_t(settings->nineGridCacheEntries));
        ++count;
    }
    if (serverSent(settings, kCapsetLargePointer) && settings->largePointer) {
        capsPutWords(s, kCapsetLargePointer, {1});
        ++count;
    }
    if (settings->remoteAppMode) {
        {
            // Both remote-app sets live in one branch, so this one sits in its own block to be
            // finished before the window list's header is reserved. The count then rises by 2.
            CapsetWriter set(s, kCapsetRail);
            ws_put_u32(s, settings->railLanguageBar ? 3 : 1);
        }
        CapsetWriter set(s, kCapsetWindowList);
        ws_put_u32(s, 2);
        ws_put_u8(s, uint8_t(settings->iconCacheCount));
        ws_put_u16(s, uint16_t(settings->iconCacheEntries));
        count += 2;
    }
    if (serverSent(settings, kCapsetMultifragmentUpdate)) {
        CapsetWriter set(s, kCapsetMultifragmentUpdate);
        ws_put_u32(s, settings->multifragmentMaxSize);
        ++count;
    }
    if (serverSent(settings, kCapsetSurfaceCommands)) {
        CapsetWriter set(s, kCapsetSurfaceCommands);
        ws_put_u32(s, 0x52);
        ws_put_u32(s, 0);
        ++count;
    }
    if (serverSent(settings, kCapsetBitmapCodecs)) {
        capsPutBitmapCodecs(s, settings);
        ++count;
    }
    // This is why the settings are not const here: without the server's set the limit is cleared
    // and stays 0 for later readers. When the server did send its set but the limit is already 0,
    // nothing is written or counted.
    if (!serverSent(settings, kCapsetFrameAcknowledge)) {
        settings->unackedFrameLimit = 0;
    } else if (settings->unackedFrameLimit != 0) {
        CapsetWriter set(s, kCapsetFrameAcknowledge);
        ws_put_u32(s, settings->unackedFrameLimit);
        ++count;
    }
    if (serverSent(settings, kCapsetBitmapCacheV3Codec) && settings->cacheV3CodecIdentifier != 0) {
        CapsetWriter set(s, kCapsetBitmapCacheV3Codec);
        ws_put_u8(s, uint8_t(settings->cacheV3CodecIdentifier));
        ++count;
    }
    return count;
}

} // namespace

void caps_put_confirm_active(wStream* s, rdpClientSettings* settings)
{
    // Seven letters and the terminating zero fill the eight bytes, and sizeof sends all of them,
    // the zero included.
    static const char kSourceDescriptor[8] = "HALVANE";
    ws_put_u32(s, settings->shareIdentifier);
    ws_put_u16(s, kConfirmActiveOriginator);
    ws_put_u16(s, sizeof kSourceDescriptor);
    // Two fields are written as 0 and filled in at the end, because neither the size nor the
    // number of the sets is known yet. The combined length runs from the set count onwards: sets
    // of 400 bytes give 404 with the count and the padding, and the source descriptor is left out.
    const uint64_t combinedAt = ws_position(s);
    ws_put_u16(s, 0);
    ws_put_bytes(s, reinterpret_cast<const uint8_t*>(kSourceDescriptor), sizeof kSourceDescriptor);
    const uint64_t countAt = ws_position(s);
    ws_put_u16(s, 0);
    ws_put_u16(s, 0);
    capsPutGeneral(s, settings);
    capsPutBitmap(s, settings);
    capsPutOrder(s, settings);
    // One bitmap cache set or the other is written, never both, so the fixed number of sets holds
    // for every revision.
    if (settings->rdpRevision < 5)
        capsPutBitmapCache(s, settings);
    else
        capsPutBitmapCacheV2(s, settings);
    capsPutPointer(s, settings);
    capsPutInput(s, settings);
    capsPutSmallSets(s, settings);
    // Six sets are written above, the choice of bitmap cache counting as one, and nine by
    // capsPutSmallSets.
    const uint16_t count = uint16_t(15 + capsPutOptionalSets(s, settings));
    const uint64_t end = ws_position(s);
    ws_move_to(s, combinedAt);
    ws_put_u16(s, uint16_t(end - countAt));
    ws_move_to(s, countAt);
    ws_put_u16(s, count);
    // Back to the end after the patching: caps_send_confirm_active reads the position as the size
    // written.
    ws_move_to(s, end);
}

// Must follow the reading of the server's Demand Active, since the optional sets are chosen by
// what serverCapabilitySeen recorded. False when no stream could be had or the send failed.
bool caps_send_confirm_active(rdpCore* core)
{
    wStream* s = rdp_control_pdu_stream_begin(core, kConfirmActiveStreamSize);
    if (!s) return false;
    caps_put_confirm_active(s, core->settings);
    rdp_log(kRdpConfirmActiveTag, "confirm active of %u bytes", unsigned(ws_position(s)));
    return rdp_control_pdu_send(core, s, kPduTypeConfirmActive, core->mcs->userId);
}
