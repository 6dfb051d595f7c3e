/*
 * Decodes a rectangle tile by tile, choosing from a tile's first byte whether plain pixels,
 * compressed pixels, a compressed body or a plain body follows. The three depth entry points
 * differ only in the bytes per pixel they pass to decodeTiles. Compressed tiles go through
 * inflateTileData, and both kinds of body end in drawBody, so they are drawn by the same rules.
 * Because background_, foreground_ and the two inflaters keep their state from tile to tile, tiles
 * must be decoded in the order they arrive.
 */
#include "Engine/RFB/Decoders/RFBDecoderZlibHex.h"

#include "Engine/RFB/Decoders/RFBDecoderSupport.h"
#include "RizuDuvadudova/YLog.h"

const YClassName RFBDecoderZlibHex::kClassName = "RFBDecoderZlibHex";

namespace {

constexpr const char* kRFBDecoderZlibHexFile = "Engine/RFB/Decoders/RFBDecoderZlibHex";
constexpr uint8_t kZlibRaw = 0x20;
constexpr uint8_t kZlibHex = 0x40;
// What one tile may inflate to; the largest body (255 coloured 32-bit sub-rectangles) is 1539.
constexpr uint32_t kTileLimit = 2048;
// The longest plain body: background, foreground, count, 255 sub-rectangles of 6 bytes.
constexpr uint64_t kLongestBody = 4 + 4 + 1 + 255 * 6;

YObject* createRFBDecoderZlibHex()
{
    return new RFBDecoderZlibHex();
}

} // namespace

void RFBDecoderZlibHex::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderZlibHex);
}

RFBDecoderZlibHex::RFBDecoderZlibHex()
    : rawInflater_(YMake<YZLibHelper>()), hexInflater_(YMake<YZLibHelper>())
{
    YLog("RFBDecoderZlibHex", this, kYLogLevelDebug, "[RFBDecoderZlibHex] initialized.");
}

void* RFBDecoderZlibHex::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderZlibHex::decode8(YIntRect rect)
{
    return decodeTiles(1, rect);
}

YResult RFBDecoderZlibHex::decode16(YIntRect rect)
{
    return decodeTiles(2, rect);
}

YResult RFBDecoderZlibHex::decode32(const RFBPixelFormat&, YIntRect rect)
{
    return decodeTiles(4, rect);
}

// `size` is in bytes per pixel (1, 2 or 4), not bits.
YResult RFBDecoderZlibHex::decodeTiles(int32_t size, YIntRect rect)
{
    return forEachHextileTile(rect, [&](YIntRect tile) { return decodeTile(size, tile); });
}

// The length is a big-endian 16-bit value, so 01 F4 means 500 bytes and a tile cannot bring more
// than 65535.
YResult RFBDecoderZlibHex::inflateTileData(YZLibHelper* inflater, uint32_t* produced)
{
    RFBNetworkSource* in = source();
    uint8_t prefix[2];
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readExactly(prefix, 2));
    const uint32_t length = static_cast<uint32_t>(prefix[0] << 8 | prefix[1]);
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readIntoBuffer(length, true));
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->ensureZlibBufferCapacity(kTileLimit));
    RFBInflateInput input{in->buffer(), length};
    // The call asks for the full 2048 bytes although a tile usually gives fewer; a 16 by 16 tile
    // of raw 32-bit pixels is 1024. Falling short is therefore expected, and only
    // kYResultZLibError is treated as failure. The callers compare `produced` with what their tile
    // needs.
    YResult result = RFBInflateExactly(inflater, input, in->zlibBuffer(), kTileLimit, produced);
    if (result == kYResultZLibError) return fail(kRFBDecoderZlibHexFile, __LINE__, result);
    // Whatever does not fit the tile's room is dropped, so the stream stays in step.
    uint8_t spill[kTileLimit];
    // Drained into a separate array, so the tile's bytes in the zlib buffer stay intact for the
    // caller.
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, RFBInflateDrain(inflater, input, spill, sizeof spill));
    return kYResultOK;
}

// The flags are tested in a fixed order: plain raw first, then the compressed kinds, then a plain
// body. A raw tile of either kind leaves the background and foreground as they were.
YResult RFBDecoderZlibHex::decodeTile(int32_t size, YIntRect tile)
{
    RFBNetworkSource* in = source();
    uint8_t subencoding = 0;
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readExactly(&subencoding, 1));
    const uint64_t rawBytes = static_cast<uint64_t>(tile.width * tile.height * size);
    if (subencoding & kHextileRaw) {
        RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readIntoBuffer(rawBytes, false));
        copyPixels(size, in->buffer(), tile);
        return kYResultOK;
    }
    if (subencoding & (kZlibRaw | kZlibHex)) {
        uint32_t produced = 0;
        RFB_DECODER_TRY(
            kRFBDecoderZlibHexFile,
            inflateTileData(subencoding & kZlibRaw ? rawInflater_.get() : hexInflater_.get(), &produced));
        // When both compression bits are set, raw wins here as it does in the choice of inflater
        // above; the two tests must agree.
        if (subencoding & kZlibRaw) {
            if (produced < rawBytes) return fail(kRFBDecoderZlibHexFile, __LINE__, kYResultFBInvalidMessageFormat);
            copyPixels(size, in->zlibBuffer(), tile);
            return kYResultOK;
        }
        RFB_DECODER_TRY(kRFBDecoderZlibHexFile, drawBody(size, tile, subencoding, in->zlibBuffer(), produced));
        return kYResultOK;
    }
    // A plain tile: its body gathered from the network, then drawn as a compressed one is.
    uint8_t body[kLongestBody];
    // The header length includes the count byte when there are sub-rectangles, which is why the
    // count is read at headerLength - 1. At 16 bits with both colours the header is 2 + 2 + 1 = 5
    // bytes; 10 coloured sub-rectangles add 10 * 4 = 40, making 45.
    const uint64_t headerLength = hextileHeaderLength(subencoding, size);
    RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readExactly(body, headerLength));
    uint64_t length = headerLength;
    if (subencoding & kHextileAnySubrects) {
        const uint64_t step = (subencoding & kHextileSubrectsColoured) ? static_cast<uint64_t>(size) + 2 : 2;
        const uint64_t rest = body[headerLength - 1] * step;
        // The count is one byte and a step at most 6, so the rest is at most 1530 bytes and fits
        // behind the header in `body`.
        RFB_DECODER_TRY(kRFBDecoderZlibHexFile, in->readExactly(body + headerLength, rest));
        length += rest;
    }
    return drawBody(size, tile, subencoding, body, length);
}

YResult RFBDecoderZlibHex::drawBody(int32_t size, YIntRect tile, uint8_t subencoding, const uint8_t* body,
                                    uint64_t length)
{
    const uint64_t pixel = static_cast<uint64_t>(size);
    const uint64_t headerLength = hextileHeaderLength(subencoding, size);
    // Checked before either colour is stored, so a body with a cut-off header leaves the carried
    // colours unchanged. It also keeps length - headerLength from wrapping further down.
    if (length < headerLength) return fail(kRFBDecoderZlibHexFile, __LINE__, kYResultFBInvalidMessageFormat);
    const uint8_t* at = body;
    // The comma ties the load and the advance to the same condition: a colour that is absent keeps
    // its carried value and takes no bytes.
    if (subencoding & kHextileBackgroundSpecified) background_ = loadPixel(at, size), at += size;
    if (subencoding & kHextileForegroundSpecified) foreground_ = loadPixel(at, size), at += size;
    if (!(subencoding & kHextileAnySubrects)) {
        drawHextileTile(size, tile, background_, nullptr, 0, false, foreground_);
        return kYResultOK;
    }
    const bool coloured = subencoding & kHextileSubrectsColoured;
    const uint64_t step = coloured ? pixel + 2 : 2;
    const uint64_t count = *at++;
    // A body short of its sub-rectangles still gives the tile its background.
    if (length - headerLength < count * step) {
        fillPixel(size, background_, tile);
        return fail(kRFBDecoderZlibHexFile, __LINE__, kYResultFBInvalidMessageFormat);
    }
    // The returned colour becomes the foreground for later tiles that do not specify their own.
    foreground_ = drawHextileTile(size, tile, background_, at, count, coloured, foreground_);
    return kYResultOK;
}
