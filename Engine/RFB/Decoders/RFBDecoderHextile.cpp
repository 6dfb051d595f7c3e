/*
 * Draws a rectangle tile by tile, taking each tile's bytes from the network source just before the
 * tile is painted. The pixel size is settled once for the rectangle and passed down with each
 * tile. Both colours are members that a tile may replace or reuse, so tiles have to be decoded in
 * stream order on one object.
 */
#include "Engine/RFB/Decoders/RFBDecoderHextile.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RFBDecoderHextile::kClassName = "RFBDecoderHextile";

namespace {

constexpr const char* kRFBDecoderHextileFile = "Engine/RFB/Decoders/RFBDecoderHextile";

YObject* createRFBDecoderHextile()
{
    return new RFBDecoderHextile();
}

} // namespace

void RFBDecoderHextile::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderHextile);
}

RFBDecoderHextile::RFBDecoderHextile()
{
    YLog("RFBDecoderHextile", this, kYLogLevelDebug, "[RFBDecoderHextile] initialized.");
}

void* RFBDecoderHextile::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderHextile::decode(const RFBPixelFormat& format, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    const int32_t size = format.bitsPerPixel == 16 ? 2 : format.bitsPerPixel == 32 ? 4 : 1;
    return forEachHextileTile(rect, [&](YIntRect tile) { return decodeTile(size, tile); });
}

YResult RFBDecoderHextile::decodeTile(int32_t size, YIntRect tile)
{
    RFBNetworkSource* in = source();
    uint8_t subencoding = 0;
    RFB_DECODER_TRY(kRFBDecoderHextileFile, in->readExactly(&subencoding, 1));
    // The raw bit is tested first and returns, so colour bits set beside it read nothing and leave
    // both stored colours alone.
    if (subencoding & kHextileRaw) {
        // At most 16 x 16 x 4 = 1024 bytes: the buffer's first 2048 always hold it.
        RFB_DECODER_TRY(kRFBDecoderHextileFile,
                        in->readIntoBuffer(static_cast<uint64_t>(tile.width * tile.height * size), false));
        copyPixels(size, in->buffer(), tile);
        return kYResultOK;
    }
    // Background, foreground and count in one read.
    uint8_t header[9];
    // The largest header is two 4-byte pixels and the count, 4 + 4 + 1 = 9 bytes, which just fills
    // the array.
    uint64_t headerLength = hextileHeaderLength(subencoding, size);
    RFB_DECODER_TRY(kRFBDecoderHextileFile, in->readExactly(header, headerLength));
    const uint8_t* at = header;
    if (subencoding & kHextileBackgroundSpecified) background_ = loadPixel(at, size), at += size;
    if (subencoding & kHextileForegroundSpecified) foreground_ = loadPixel(at, size), at += size;
    if (!(subencoding & kHextileAnySubrects)) {
        drawHextileTile(size, tile, background_, nullptr, 0, false, foreground_);
        return kYResultOK;
    }

    const bool coloured = subencoding & kHextileSubrectsColoured;
    const uint64_t step = coloured ? static_cast<uint64_t>(size) + 2 : 2;
    // Each colour read above moved the pointer on, so it now rests on the count: offset 8 after
    // two 32-bit colours, 0 after none.
    const uint64_t count = *at;
    // At most 255 x 6 = 1530 bytes. A tile whose sub-rectangles cannot be read still gets its
    // background.
    if (YResult read = in->readIntoBuffer(count * step, false); read < 0) {
        fillPixel(size, background_, tile);
        return fail(kRFBDecoderHextileFile, __LINE__, read);
    }
    // A coloured tile hands back its last sub-rectangle's pixel, which later tiles then use as
    // their foreground.
    foreground_ = drawHextileTile(size, tile, background_, in->buffer(), count, coloured, foreground_);
    return kYResultOK;
}
