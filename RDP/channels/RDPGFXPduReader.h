#pragma once
// Reads the decompressed messages of the graphics pipeline channel: PDU after PDU, each header
// (cmdId, flags, pduLength) and body into its record, handed to the client context (skipped
// without one). After a successful PDU the reader continues at the PDU's declared end. The first
// failing PDU ends the message with its code: 11 for an unknown command, 13 for a body or counted
// array that does not fit (also a pduLength below its header), 12 for a missing ResetGraphics
// pad; a client context's non-zero result passes through. Log tags "RDPGFX.Main" and
// "RDPGFX.Codec".
//
// The channel side learns of frames and of the server's capabilities through the virtual hooks.

#include "RDP/channels/RDPGFXCommands.h"

#include <cstddef>
#include <cstdint>

class MRDPGFXClientContext;
class wStream;

class RDPGFXPduReader {
public:
    virtual ~RDPGFXPduReader() = default;

    uint32_t readMessage(const uint8_t* data, size_t length, MRDPGFXClientContext* context);

    // H.264 metablock: numRegionRects, the rectangles, then per rectangle qpVal and qualityVal.
    static uint32_t readMetablock(wStream* s, RDPGFXH264Metablock* meta);

protected:
    // A CapsConfirm was read (capsDataLength skipped).
    virtual uint32_t capsConfirmed(uint32_t version, uint32_t flags);
    // After the context's StartFrame and EndFrame (only when EndFrame succeeded).
    virtual void frameStarted(uint32_t frameId);
    virtual uint32_t frameEnded(uint32_t frameId);

private:
    uint32_t readPdu(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context);
    uint32_t readWireToSurface1(wStream* s, MRDPGFXClientContext* context);
    uint32_t readWireToSurface2(wStream* s, MRDPGFXClientContext* context);
    uint32_t readSolidFill(wStream* s, MRDPGFXClientContext* context);
    uint32_t readSurfaceToSurface(wStream* s, MRDPGFXClientContext* context);
    uint32_t readCacheToSurface(wStream* s, MRDPGFXClientContext* context);
    uint32_t readResetGraphics(wStream* s, MRDPGFXClientContext* context);
    uint32_t readCacheImportReply(wStream* s, MRDPGFXClientContext* context);
    uint32_t readFrame(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context);
    uint32_t readSurfaceRecord(wStream* s, uint16_t cmdId, MRDPGFXClientContext* context);
};
