// Fuzzes the graphics pipeline's PDU reader: the input is one decompressed message, read once
// without a client context and once with one that accepts every command and touches the data
// and bitstreams it is handed.

#include "RDP/channels/MRDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPduReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// Volatile, so the compiler must keep the store and with it the byte reads that feed it.
volatile uint8_t gRDPGFXPduReaderFuzzSink;

// Reads both ends of a range, so that a wrong pointer or length can show under a memory checker.
// Length 0 is passed over: data may be null then, and length - 1 would wrap to 0xFFFFFFFF.
void rdpgfxPduReaderFuzzTouch(const uint8_t* data, uint32_t length)
{
    if (length) gRDPGFXPduReaderFuzzSink = uint8_t(data[0] ^ data[length - 1]);
}

class RDPGFXPduReaderFuzzContext : public YObject, public MRDPGFXClientContext {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPGFXPduReaderFuzzContext"; }
    // A result of 0 lets readMessage go on to the next PDU; any other would end the message at
    // this one.
    uint32_t ResetGraphics(const RDPGFXResetGraphics&) override { return 0; }
    uint32_t StartFrame(const RDPGFXStartFrame&) override { return 0; }
    uint32_t EndFrame(const RDPGFXEndFrame&) override { return 0; }
    uint32_t SurfaceCommand(const RDPGFXSurfaceCommand& command) override
    {
        rdpgfxPduReaderFuzzTouch(command.data, command.length);
        if (command.avc420) rdpgfxPduReaderFuzzTouch(command.avc420->data, command.avc420->length);
        // With LC 1 or 2 the second bitstream keeps its null pointer and zero length, which the
        // touch helper passes over.
        if (command.avc444)
            for (const RDPGFXH264Bitstream& b : command.avc444->bitstream) rdpgfxPduReaderFuzzTouch(b.data, b.length);
        return 0;
    }
    uint32_t DeleteEncodingContext(const RDPGFXDeleteEncodingContext&) override { return 0; }
    uint32_t CreateSurface(const RDPGFXCreateSurface&) override { return 0; }
    uint32_t DeleteSurface(const RDPGFXDeleteSurface&) override { return 0; }
    uint32_t SolidFill(const RDPGFXSolidFill&) override { return 0; }
    uint32_t SurfaceToSurface(const RDPGFXSurfaceToSurface&) override { return 0; }
    uint32_t SurfaceToCache(const RDPGFXSurfaceToCache&) override { return 0; }
    uint32_t CacheToSurface(const RDPGFXCacheToSurface&) override { return 0; }
    uint32_t CacheImportReply(const RDPGFXCacheImportReply&) override { return 0; }
    uint32_t EvictCacheEntry(const RDPGFXEvictCacheEntry&) override { return 0; }
    uint32_t MapSurfaceToOutput(const RDPGFXMapSurfaceToOutput&) override { return 0; }
    uint32_t MapSurfaceToWindow(const RDPGFXMapSurfaceToWindow&) override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RDPGFXPduReader reader;
    // Without a context the H.264 metablocks are not parsed, so the second pass can reach code
    // that this one does not.
    reader.readMessage(data, size, nullptr);
    RDPGFXPduReaderFuzzContext context;
    reader.readMessage(data, size, &context);
    return 0;
}
