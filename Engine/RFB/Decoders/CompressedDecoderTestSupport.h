#pragma once
// Test support of the compressed decoders: rectangle streams written by a Python script from the
// wire layouts (zlib from Python's own module, so the decoder's inflating is checked against an
// independent deflate), a layer that counts how its lock is taken, and small pixel helpers.

#include "Engine/RFB/Decoders/DecoderTestSupport.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <string>
#include <vector>

namespace halvane::test {

using Bytes = std::vector<uint8_t>;

// Runs the script after a prelude and returns the bytes it put into `out`. The prelude gives:
// u8, u16, u32 (big-endian) and raw appenders; z(name, data): data deflated on the named
// connection-long stream, ended with a sync flush; compact(n): a Tight compact length; zlen(name,
// data): u32 length and z(name, data). No single quotes in the script.
inline Bytes pythonStream(const std::string& script)
{
    static const std::string prelude = R"(
import struct, sys, zlib
out = bytearray()
def u8(v): out.extend(bytes([v]))
def u16(v): out.extend(struct.pack(">H", v))
def u32(v): out.extend(struct.pack(">I", v))
def raw(b): out.extend(bytes(b))
Z = {}
def z(name, data):
    c = Z.setdefault(name, zlib.compressobj())
    return c.compress(bytes(data)) + c.flush(zlib.Z_SYNC_FLUSH)
def zlen(name, data):
    d = z(name, data)
    u32(len(d)); raw(d)
def compact(n):
    b = [n & 0x7F]
    if n > 0x7F:
        b[0] |= 0x80; b.append((n >> 7) & 0x7F)
        if n > 0x3FFF:
            b[1] |= 0x80; b.append(n >> 14)
    raw(b)
)";
    return fromHex(trimmed(runPython(prelude + script + "\nprint(out.hex())\n", {})));
}

// A layer over the fixture's framebuffer that counts lock and unlock.
class CountingLayer : public YObject, public MHVPFrameBufferLayer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit CountingLayer(RFBFramebuffer* framebuffer) : framebuffer_(framebuffer) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MObject::kClassName || name == MHVPFrameBufferLayer::kClassName)
            return const_cast<MHVPFrameBufferLayer*>(static_cast<const MHVPFrameBufferLayer*>(this));
        return YObject::cast(name);
    }
    YSmartPtr<RFBFramebuffer> framebuffer() const override { return framebuffer_; }
    void lock() override
    {
        ++locks;
        ++depth;
    }
    void unlock() override { --depth; }

    int locks = 0;
    int depth = 0;

private:
    YSmartPtr<RFBFramebuffer> framebuffer_;
};

// A second decoder of another encoding on the fixture's source and layer.
inline YSmartPtr<RFBDecoder> decoderBeside(const DecoderFixture& f, int32_t encoding)
{
    YSmartPtr<RFBDecoder> made = RFBDecoder::decoderForEncoding(encoding);
    EXPECT_TRUE(made);
    if (made) {
        EXPECT_EQ(made->setup(f.source.get(), f.layer.get()), kYResultOK);
    }
    return made;
}

inline YResult decodeWith(RFBDecoder* decoder, uint8_t bitsPerPixel, YIntRect rect)
{
    RFBPixelFormat format;
    format.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel != 32) format.depth = bitsPerPixel;
    return decoder->decode(format, rect);
}

} // namespace halvane::test

inline const YClassName halvane::test::CountingLayer::kClassName = "CountingLayer";
