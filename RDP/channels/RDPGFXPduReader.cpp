/*
 * Turns one decompressed message into records and passes each on, to the client context or to a
 * hook, as soon as it is read. readMessage walks the PDU headers and gives readPdu a stream over a
 * single body; readPdu checks the command and its smallest size, then picks the reader for it.
 * Fixed fields rely on that size check, while counted arrays and bitmap lengths are checked again
 * against what is left of the body. The reader keeps no state between PDUs, and its records are
 * locals that last for one context call.
 */
#include "RDP/channels/RDPGFXPduReader.h"

#include "RDP/channels/MRDPGFXClientContext.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <iterator>
#include <vector>

namespace {

constexpr const char* kRDPGFXPduReaderMainTag = "RDPGFX.Main";
constexpr const char* kRDPGFXPduReaderCodecTag = "RDPGFX.Codec";
constexpr uint32_t kRDPGFXPduReaderHeader = 8;
// Sixteen is the most that fits: 340 - 8 - 12 leaves 320 bytes, and a monitor takes 20.
constexpr uint32_t kRDPGFXPduReaderMaxMonitors = 16;
constexpr uint32_t kRDPGFXPduReaderResetSize = 340;

// The smallest body of each command (index cmdId); 0 marks a command the client never receives.
constexpr uint32_t kRDPGFXPduReaderMinimumBody[] = {0, 17, 13, 6, 8, 14, 20, 6, 2, 7, 2, 8, 4, 0, 12, 12, 0, 2, 0, 12, 0, 18};

RDPGFXRect16 rdpgfxPduReaderRect(wStream* s)
{
    RDPGFXRect16 r;
    r.left = ws_get_u16(s);
    r.top = ws_get_u16(s);
    r.right = ws_get_u16(s);
    r.bottom = ws_get_u16(s);
    return r;
}

// count entries of size bytes each, read by one, after checking that they fit.
template <class T, class Read>
uint32_t rdpgfxPduReaderArray(wStream* s, uint32_t count, uint32_t size, std::vector<T>* out, Read read)
{
    // The product is taken in 64 bits: 0x20000000 rectangles of 8 bytes would wrap to 0 in 32 bits
    // and pass. The check comes before reserve, so a count from the message cannot ask for more
    // entries than its bytes hold. A count of 0 is accepted.
    if (uint64_t(count) * size > ws_remaining(s)) return kRDPGFXDataTooShort;
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i) out->push_back(read(s));
    return 0;
}

RDPGFXPoint16 rdpgfxPduReaderPoint(wStream* s)
{
    RDPGFXPoint16 p;
    p.x = ws_get_u16(s);
    p.y = ws_get_u16(s);
    return p;
}

} // namespace

// An empty message gives 0. Records handed over before a failing PDU stay handed over; nothing is
// rolled back.
uint32_t RDPGFXPduReader::readMessage(const uint8_t* data, size_t length, MRDPGFXClientContext* context)
{
    wStream message;
    message.initWithBuffer(const_cast<uint8_t*>(data), length, false);
    while (ws_remaining(&message) > 0) {
        uint32_t error = 0;
        uint32_t pduLength = 0;
        uint16_t cmdId = 0;
        if (!ws_has(&message, kRDPGFXPduReaderHeader)) {
            error = kRDPGFXNoMemory;
        } else {
            cmdId = ws_get_u16(&message);
            ws_advance(&message, 2); // flags
            pduLength = ws_get_u32(&message);
            // A length below the header would read the same PDU again; one past the message
            // would continue outside it.
            if (pduLength < kRDPGFXPduReaderHeader || pduLength - kRDPGFXPduReaderHeader > ws_remaining(&message))
                error = kRDPGFXDataTooShort;
        }
        if (!error) {
            // The body is read within its own PDU, so no field runs into the next one.
            wStream body;
            // A pduLength of 10 gives a body of 2 bytes. One of 8 gives an empty body, which
            // readPdu refuses as unknown or too short.
            body.initWithBuffer(message.cursor, pduLength - kRDPGFXPduReaderHeader, false);
            error = readPdu(&body, cmdId, context);
            // readPdu moved only the body's cursor; message still stands at the start of the body
            // and has to be taken past it.
            ws_advance(&message, pduLength - kRDPGFXPduReaderHeader);
        }
        if (error) {
            YLog(kRDPGFXPduReaderMainTag, nullptr, kYLogLevelDebug, "fail %d", int(error));
            return error;
        }
    }
    return 0;
}

uint32_t RDPGFXPduReader::readPdu(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context)
{
    // The bound is tested first, since cmdId comes from the message and the table ends at 0x0015.
    // Commands with a 0 entry, such as 0x000D, leave here too.
    if (cmdId >= std::size(kRDPGFXPduReaderMinimumBody) || kRDPGFXPduReaderMinimumBody[cmdId] == 0)
        return kRDPGFXUnknownCommand;
    // This covers the fixed fields: the 17 for 0x0001 is 2 + 2 + 1 + 8 + 4. The readers below take
    // those fields without a check of their own, so a field added to one needs its table entry
    // raised.
    if (!ws_has(s, kRDPGFXPduReaderMinimumBody[cmdId])) {
        if (cmdId == 0x0001) YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "wire_to_surface_1 not enough data!");
        return kRDPGFXDataTooShort;
    }
    switch (cmdId) {
    case 0x0001:
        return readWireToSurface1(s, context);
    case 0x0002:
        return readWireToSurface2(s, context);
    case 0x0004:
        return readSolidFill(s, context);
    case 0x0005:
        return readSurfaceToSurface(s, context);
    case 0x0007:
        return readCacheToSurface(s, context);
    case 0x000B:
    case 0x000C:
        return readFrame(s, cmdId, context);
    case 0x000E:
        return readResetGraphics(s, context);
    case 0x0011:
        return readCacheImportReply(s, context);
    case 0x0013: {
        const uint32_t version = ws_get_u32(s);
        ws_advance(s, 4); // capsDataLength
        const uint32_t flags = ws_get_u32(s);
        YLog(kRDPGFXPduReaderMainTag, nullptr, kYLogLevelDebug, "RecvCapsConfirmPdu: version: 0x%04X flags: 0x%04X",
             version, flags);
        // The capabilities go to the hook and not to the context; a non-zero result from the hook
        // ends the message.
        return capsConfirmed(version, flags);
    }
    default:
        return readSurfaceRecord(s, cmdId, context);
    }
}

// The fixed-size records that carry no array.
uint32_t RDPGFXPduReader::readSurfaceRecord(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context)
{
    switch (cmdId) {
    case 0x0003: {
        RDPGFXDeleteEncodingContext pdu;
        pdu.surfaceId = ws_get_u16(s);
        pdu.codecContextId = ws_get_u32(s);
        return context ? context->DeleteEncodingContext(pdu) : 0;
    }
    case 0x0006: {
        RDPGFXSurfaceToCache pdu;
        pdu.surfaceId = ws_get_u16(s);
        pdu.cacheKey = ws_get_u64(s);
        pdu.cacheSlot = ws_get_u16(s);
        pdu.rectSrc = rdpgfxPduReaderRect(s);
        return context ? context->SurfaceToCache(pdu) : 0;
    }
    case 0x0008: {
        RDPGFXEvictCacheEntry pdu{ws_get_u16(s)};
        return context ? context->EvictCacheEntry(pdu) : 0;
    }
    case 0x0009: {
        RDPGFXCreateSurface pdu;
        pdu.surfaceId = ws_get_u16(s);
        pdu.width = ws_get_u16(s);
        pdu.height = ws_get_u16(s);
        pdu.pixelFormat = ws_get_u8(s);
        return context ? context->CreateSurface(pdu) : 0;
    }
    case 0x000A: {
        RDPGFXDeleteSurface pdu{ws_get_u16(s)};
        return context ? context->DeleteSurface(pdu) : 0;
    }
    case 0x000F: {
        RDPGFXMapSurfaceToOutput pdu;
        pdu.surfaceId = ws_get_u16(s);
        pdu.reserved = ws_get_u16(s);
        pdu.outputOriginX = ws_get_u32(s);
        pdu.outputOriginY = ws_get_u32(s);
        return context ? context->MapSurfaceToOutput(pdu) : 0;
    }
    // Reached for 0x0015 alone, because readPdu lets through no other command without a case. A
    // new entry in the size table needs its own case, or it would be read as this record.
    default: { // 0x0015
        RDPGFXMapSurfaceToWindow pdu;
        pdu.surfaceId = ws_get_u16(s);
        pdu.windowId = ws_get_u64(s);
        pdu.mappedWidth = ws_get_u32(s);
        pdu.mappedHeight = ws_get_u32(s);
        return context ? context->MapSurfaceToWindow(pdu) : 0;
    }
    }
}

uint32_t RDPGFXPduReader::readFrame(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context)
{
    if (cmdId == 0x000B) {
        RDPGFXStartFrame pdu;
        pdu.timestamp = ws_get_u32(s);
        pdu.frameId = ws_get_u32(s);
        // The context comes first: when it refuses the frame, frameStarted is not called. Without
        // a context the hook still runs.
        const uint32_t error = context ? context->StartFrame(pdu) : 0;
        if (!error) frameStarted(pdu.frameId);
        return error;
    }
    RDPGFXEndFrame pdu{ws_get_u32(s)};
    const uint32_t error = context ? context->EndFrame(pdu) : 0;
    // The hook's own result becomes the PDU's, so frameEnded can end the message just as the
    // context can.
    return error ? error : frameEnded(pdu.frameId);
}

uint32_t RDPGFXPduReader::readSolidFill(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXSolidFill pdu;
    pdu.surfaceId = ws_get_u16(s);
    pdu.b = ws_get_u8(s);
    pdu.g = ws_get_u8(s);
    pdu.r = ws_get_u8(s);
    pdu.xa = ws_get_u8(s);
    // The count is read as an argument, hence before the helper looks at what remains: a count of
    // 2 wants 16 bytes behind it.
    if (uint32_t error = rdpgfxPduReaderArray(s, ws_get_u16(s), 8, &pdu.fillRects, rdpgfxPduReaderRect)) return error;
    return context ? context->SolidFill(pdu) : 0;
}

uint32_t RDPGFXPduReader::readSurfaceToSurface(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXSurfaceToSurface pdu;
    pdu.surfaceIdSrc = ws_get_u16(s);
    pdu.surfaceIdDest = ws_get_u16(s);
    pdu.rectSrc = rdpgfxPduReaderRect(s);
    if (uint32_t error = rdpgfxPduReaderArray(s, ws_get_u16(s), 4, &pdu.destPts, rdpgfxPduReaderPoint)) return error;
    return context ? context->SurfaceToSurface(pdu) : 0;
}

uint32_t RDPGFXPduReader::readCacheToSurface(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXCacheToSurface pdu;
    pdu.cacheSlot = ws_get_u16(s);
    pdu.surfaceId = ws_get_u16(s);
    if (uint32_t error = rdpgfxPduReaderArray(s, ws_get_u16(s), 4, &pdu.destPts, rdpgfxPduReaderPoint)) return error;
    return context ? context->CacheToSurface(pdu) : 0;
}

uint32_t RDPGFXPduReader::readCacheImportReply(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXCacheImportReply pdu;
    pdu.importedEntriesCount = ws_get_u16(s);
    // A reply whose slots do not fit is refused before the context sees it, so cacheSlots has
    // exactly importedEntriesCount entries there.
    if (uint32_t error = rdpgfxPduReaderArray(s, pdu.importedEntriesCount, 2, &pdu.cacheSlots,
                                              [](wStream* in) { return ws_get_u16(in); }))
        return error;
    return context ? context->CacheImportReply(pdu) : 0;
}

uint32_t RDPGFXPduReader::readResetGraphics(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXResetGraphics pdu;
    pdu.width = ws_get_u32(s);
    pdu.height = ws_get_u32(s);
    pdu.monitorCount = ws_get_u32(s);
    // The pad makes the PDU 340 bytes; more than 16 monitors leave no room for it.
    if (pdu.monitorCount > kRDPGFXPduReaderMaxMonitors) return kRDPGFXNoMemory;
    if (uint32_t error = rdpgfxPduReaderArray(s, pdu.monitorCount, 20, &pdu.monitors, [](wStream* in) {
            RDPGFXMonitor m;
            m.left = ws_get_i32(in);
            m.top = ws_get_i32(in);
            m.right = ws_get_i32(in);
            m.bottom = ws_get_i32(in);
            m.flags = ws_get_u32(in);
            return m;
        }))
        return error;
    // The arithmetic is unsigned, and the limit on monitorCount above keeps it from wrapping. One
    // monitor gives 340 - 8 - 12 - 20 = 300, sixteen give 0.
    const uint32_t pad = kRDPGFXPduReaderResetSize - kRDPGFXPduReaderHeader - 12 - 20 * pdu.monitorCount;
    if (!ws_has(s, pad)) return kRDPGFXNoMemory;
    ws_advance(s, pad);
    return context ? context->ResetGraphics(pdu) : 0;
}

// Leaves the cursor at the first byte behind the metablock, which callers take as the start of the
// bitstream. It uses 4 + 10 * numRegionRects bytes, so 14 for one rectangle. On failure meta may
// be partly filled.
uint32_t RDPGFXPduReader::readMetablock(wStream* s, RDPGFXH264Metablock* meta)
{
    if (!ws_has(s, 4)) return kRDPGFXDataTooShort;
    meta->numRegionRects = ws_get_u32(s);
    if (uint32_t error = rdpgfxPduReaderArray(s, meta->numRegionRects, 8, &meta->regionRects, rdpgfxPduReaderRect))
        return error;
    // The quality pairs follow behind the last rectangle, not beside each one, so they need a
    // second size check. Entry i here belongs to rectangle i.
    return rdpgfxPduReaderArray(s, meta->numRegionRects, 2, &meta->quantQualityVals, [](wStream* in) {
        RDPGFXH264Quant q;
        q.qpVal = ws_get_u8(in);
        q.qualityVal = ws_get_u8(in);
        q.qp = q.qpVal & 0x3F;
        q.progressive = (q.qpVal >> 6) & 1;
        q.reserved = q.qpVal >> 7;
        return q;
    });
}

namespace {

// The AVC444 data: the info word, the first metablock and bitstream, and with LC 0 the second.
uint32_t rdpgfxPduReaderAVC444(const uint8_t* data, uint32_t length, RDPGFXAVC444* avc)
{
    wStream s;
    s.initWithBuffer(const_cast<uint8_t*>(data), length, false);
    if (!ws_has(&s, 4)) return kRDPGFXDataTooShort;
    const uint32_t info = ws_get_u32(&s);
    avc->cbAvc420EncodedBitstream1 = info & 0x3FFFFFFF;
    avc->LC = uint8_t(info >> 30);
    // Of the four values of LC, 3 has no layout here; 1 and 2 both carry a single stream.
    if (avc->LC == 3) return kRDPGFXDataTooShort;
    // Taken behind the info word, which the declared length does not count.
    const uint64_t first = ws_position(&s);
    if (uint32_t error = RDPGFXPduReader::readMetablock(&s, &avc->bitstream[0].meta)) return error;
    avc->bitstream[0].data = s.cursor;
    // The declared length is not looked at in this case, and bitstream[1] keeps its null pointer
    // and length 0.
    if (avc->LC != 0) {
        avc->bitstream[0].length = uint32_t(ws_remaining(&s));
        return 0;
    }
    // The first bitstream's declared length counts its metablock too.
    const uint64_t metaBytes = ws_position(&s) - first;
    // The first test keeps the subtraction in the second from wrapping. With 19 declared and one
    // rectangle, 19 - 14 leaves 5 bytes of stream.
    if (avc->cbAvc420EncodedBitstream1 < metaBytes ||
        avc->cbAvc420EncodedBitstream1 - metaBytes > ws_remaining(&s))
        return kRDPGFXDataTooShort;
    avc->bitstream[0].length = uint32_t(avc->cbAvc420EncodedBitstream1 - metaBytes);
    ws_advance(&s, avc->bitstream[0].length);
    if (uint32_t error = RDPGFXPduReader::readMetablock(&s, &avc->bitstream[1].meta)) return error;
    avc->bitstream[1].data = s.cursor;
    avc->bitstream[1].length = uint32_t(ws_remaining(&s));
    return 0;
}

} // namespace

uint32_t RDPGFXPduReader::readWireToSurface1(wStream* s, MRDPGFXClientContext* context)
{
    RDPGFXSurfaceCommand command;
    command.surfaceId = ws_get_u16(s);
    command.codecId = ws_get_u16(s);
    command.format = ws_get_u8(s);
    const RDPGFXRect16 rect = rdpgfxPduReaderRect(s);
    // Equal edges pass and give a width or height of 0. Reversed ones, such as left 5 and right 4,
    // would become 0xFFFFFFFF in the cast below.
    if (rect.right < rect.left || rect.bottom < rect.top) {
        YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug,
             "wire_to_surface_1 rdpgfx_read_rect16 failed with error %lu", (unsigned long)kRDPGFXDataTooShort);
        return kRDPGFXDataTooShort;
    }
    command.left = rect.left;
    command.top = rect.top;
    command.right = rect.right;
    command.bottom = rect.bottom;
    command.width = uint32_t(rect.right - rect.left);
    command.height = uint32_t(rect.bottom - rect.top);
    command.length = ws_get_u32(s);
    if (command.length > ws_remaining(s)) {
        YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "wire_to_surface_1 not enough data!");
        return kRDPGFXDataTooShort;
    }
    command.data = s->cursor;
    // Without a context the H.264 metablocks are not examined, and the PDU succeeds on its outer
    // fields.
    if (!context) return 0;
    uint32_t error = 0;
    if (command.codecId == kRDPGFXCodecAVC420) {
        // avc and its vectors are locals, so command.avc420 is good only during the SurfaceCommand
        // call; a context that needs the metablock later has to copy it.
        RDPGFXH264Bitstream avc;
        wStream data;
        data.initWithBuffer(const_cast<uint8_t*>(command.data), command.length, false);
        error = readMetablock(&data, &avc.meta);
        if (error) {
            YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "rdpgfx_read_h264_metablock failed with error %lu!",
                 (unsigned long)error);
        } else {
            // avc.data starts behind the metablock, while command.data and command.length still
            // cover both.
            avc.data = data.cursor;
            avc.length = uint32_t(ws_remaining(&data));
            command.avc420 = &avc;
            error = context->SurfaceCommand(command);
            if (error)
                YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "context->SurfaceCommand failed with error %lu",
                     (unsigned long)error);
        }
        if (error)
            YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "rdpgfx_decode_AVC420 failed with error %lu",
                 (unsigned long)error);
        return error;
    }
    // Both codecs share one layout and one reader; the context can tell them apart by codecId.
    if (command.codecId == kRDPGFXCodecAVC444 || command.codecId == kRDPGFXCodecAVC444v2) {
        RDPGFXAVC444 avc;
        error = rdpgfxPduReaderAVC444(command.data, command.length, &avc);
        if (!error) {
            command.avc444 = &avc;
            error = context->SurfaceCommand(command);
            if (error)
                YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "context->SurfaceCommand failed with error %lu",
                     (unsigned long)error);
        }
        if (error)
            YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug,
                 command.codecId == kRDPGFXCodecAVC444 ? "rdpgfx_decode_AVC444 failed with error %lu"
                                                       : "rdpgfx_decode_AVC444v2 failed with error %lu",
                 (unsigned long)error);
        return error;
    }
    // The other codecs go through as raw bytes, and a codecId without a constant is not refused
    // here.
    error = context->SurfaceCommand(command);
    if (error)
        YLog(kRDPGFXPduReaderCodecTag, nullptr, kYLogLevelDebug, "context->SurfaceCommand failed with error %lu",
             (unsigned long)error);
    return error;
}

uint32_t RDPGFXPduReader::readWireToSurface2(wStream* s, MRDPGFXClientContext* context)
{
    // The rectangle fields stay at their 0 defaults, and the data is passed on unparsed whatever
    // codecId says.
    RDPGFXSurfaceCommand command;
    command.surfaceId = ws_get_u16(s);
    command.codecId = ws_get_u16(s);
    command.contextId = ws_get_u32(s);
    command.format = ws_get_u8(s);
    command.length = ws_get_u32(s);
    if (command.length > ws_remaining(s)) return kRDPGFXDataTooShort;
    command.data = s->cursor;
    return context ? context->SurfaceCommand(command) : 0;
}

// The hooks accept and do nothing by default, so a reader without overrides just feeds the
// context.
uint32_t RDPGFXPduReader::capsConfirmed(uint32_t, uint32_t)
{
    return 0;
}

void RDPGFXPduReader::frameStarted(uint32_t) {}

uint32_t RDPGFXPduReader::frameEnded(uint32_t)
{
    return 0;
}
