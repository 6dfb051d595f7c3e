/*
 * Builds server messages byte by byte and records what the client does with them. The builder's
 * methods return the builder itself, so fields chain, and a body made separately is wrapped into a
 * PDU once its size is known. The recording context turns every handler call into one text line,
 * in order of arrival, and answers with a result the test can change at any time. A test thus
 * compares one list of strings and looks at the kept records for details.
 */
#pragma once
// Test support of the graphics pipeline: server messages laid out field by field, and a client
// context that records each call as a line (and keeps the records it was handed).

#include "RDP/channels/MRDPGFXClientContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test::rdp {

// Little-endian fields of a message, as the server lays them out.
struct RDPGFXTestMessage {
    std::vector<uint8_t> bytes;
    RDPGFXTestMessage& u8(uint32_t v)
    {
        // Keeps the low byte alone, which lets the wider writers pass shifted values without
        // masking.
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12.
    RDPGFXTestMessage& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    RDPGFXTestMessage& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    RDPGFXTestMessage& raw(const std::vector<uint8_t>& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A PDU of the body, its pduLength the header and body plus extra bytes of padding.
    RDPGFXTestMessage& pdu(uint16_t cmdId, const RDPGFXTestMessage& body, uint32_t extra = 0)
    {
        // The length counts the 8 header bytes too: a body of 4 bytes with 2 extra gives 14. The
        // padding is included, so a reader has to skip by the length and not by the fields it
        // knows.
        u16(cmdId).u16(0).u32(uint32_t(8 + body.bytes.size() + extra)).raw(body.bytes);
        bytes.insert(bytes.end(), extra, 0xEE);
        return *this;
    }
};

inline RDPGFXTestMessage rdpgfxTestBody()
{
    return RDPGFXTestMessage();
}

// Records each call as a line and answers with the result it is given.
class RDPGFXTestContext : public YObject, public MRDPGFXClientContext {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPGFXTestContext"; }
    // Lines pile up over the whole test; clear the list to look at one step alone.
    std::vector<std::string> calls;
    std::vector<RDPGFXSurfaceCommand> commands;
    std::vector<RDPGFXH264Bitstream> avc420;
    std::vector<RDPGFXAVC444> avc444;
    RDPGFXSolidFill lastFill{};
    RDPGFXResetGraphics lastReset{};
    // Returned by every handler until changed, so a nonzero value makes the next call fail,
    // whichever it is. The call is recorded all the same.
    uint32_t result = 0;

    uint32_t note(const std::string& call)
    {
        calls.push_back(call);
        return result;
    }
    uint32_t ResetGraphics(const RDPGFXResetGraphics& pdu) override
    {
        lastReset = pdu;
        return note("reset " + std::to_string(pdu.width) + "x" + std::to_string(pdu.height));
    }
    uint32_t StartFrame(const RDPGFXStartFrame& pdu) override { return note("start " + std::to_string(pdu.frameId)); }
    uint32_t EndFrame(const RDPGFXEndFrame& pdu) override { return note("end " + std::to_string(pdu.frameId)); }
    uint32_t SurfaceCommand(const RDPGFXSurfaceCommand& command) override
    {
        // The command refers to its AVC records by pointer, and those may live just as long as the
        // call. The records are therefore copied into lists of their own; read them there and not
        // through the kept command.
        commands.push_back(command);
        if (command.avc420) avc420.push_back(*command.avc420);
        if (command.avc444) avc444.push_back(*command.avc444);
        return note("command " + std::to_string(command.codecId));
    }
    uint32_t DeleteEncodingContext(const RDPGFXDeleteEncodingContext&) override { return note("delete context"); }
    uint32_t CreateSurface(const RDPGFXCreateSurface& pdu) override
    {
        // For example "create 1 64x48 32" for pixel format 0x20, as the format is written in
        // decimal.
        return note("create " + std::to_string(pdu.surfaceId) + " " + std::to_string(pdu.width) + "x" +
                    std::to_string(pdu.height) + " " + std::to_string(pdu.pixelFormat));
    }
    uint32_t DeleteSurface(const RDPGFXDeleteSurface& pdu) override
    {
        return note("delete " + std::to_string(pdu.surfaceId));
    }
    uint32_t SolidFill(const RDPGFXSolidFill& pdu) override
    {
        lastFill = pdu;
        // The line gives the number of rectangles; their places and the colour are in lastFill.
        return note("fill " + std::to_string(pdu.fillRects.size()));
    }
    uint32_t SurfaceToSurface(const RDPGFXSurfaceToSurface& pdu) override
    {
        return note("s2s " + std::to_string(pdu.destPts.size()));
    }
    uint32_t SurfaceToCache(const RDPGFXSurfaceToCache& pdu) override
    {
        return note("s2c " + std::to_string(pdu.cacheSlot));
    }
    uint32_t CacheToSurface(const RDPGFXCacheToSurface& pdu) override
    {
        // The slot and then the number of destination points: "c2s 3 2" draws slot 3 twice.
        return note("c2s " + std::to_string(pdu.cacheSlot) + " " + std::to_string(pdu.destPts.size()));
    }
    uint32_t CacheImportReply(const RDPGFXCacheImportReply& pdu) override
    {
        return note("import " + std::to_string(pdu.cacheSlots.size()));
    }
    uint32_t EvictCacheEntry(const RDPGFXEvictCacheEntry& pdu) override
    {
        return note("evict " + std::to_string(pdu.cacheSlot));
    }
    uint32_t MapSurfaceToOutput(const RDPGFXMapSurfaceToOutput& pdu) override
    {
        return note("map " + std::to_string(pdu.surfaceId) + " at " + std::to_string(pdu.outputOriginX) + "," +
                    std::to_string(pdu.outputOriginY));
    }
    uint32_t MapSurfaceToWindow(const RDPGFXMapSurfaceToWindow& pdu) override
    {
        return note("window " + std::to_string(pdu.surfaceId) + " " + std::to_string(pdu.windowId));
    }
};

} // namespace halvane::test::rdp
