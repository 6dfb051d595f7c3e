#include "Engine/RFB/Decoders/RFBDecoderHextile.h"

#include "RizuDuvadudova/YLog.h"

const YClassName RFBDecoderHextile::kClassName = "RFBDecoderHextile";

namespace {

constexpr const char* kRFBDecoderHextileFile = "Engine/RFB/Decoders/RFBDecoderHextile";
constexpr uint8_t kRaw = 1;
constexpr uint8_t kBackgroundSpecified = 2;
constexpr uint8_t kForegroundSpecified = 4;
constexpr uint8_t kAnySubrects = 8;
constexpr uint8_t kSubrectsColoured = 16;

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
    for (int64_t y = 0; y < rect.height; y += 16)
        for (int64_t x = 0; x < rect.width; x += 16) {
            YIntRect tile{rect.x + x, rect.y + y, rect.width - x < 16 ? rect.width - x : 16,
                          rect.height - y < 16 ? rect.height - y : 16};
            if (YResult result = decodeTile(size, tile); result < 0) return result;
        }
    return kYResultOK;
}

YResult RFBDecoderHextile::decodeTile(int32_t size, YIntRect tile)
{
    RFBNetworkSource* in = source();
    uint8_t subencoding = 0;
    RFB_DECODER_TRY(kRFBDecoderHextileFile, in->readExactly(&subencoding, 1));
    if (subencoding & kRaw) {
        // At most 16 x 16 x 4 = 1024 bytes: the buffer's first 2048 always hold it.
        RFB_DECODER_TRY(kRFBDecoderHextileFile,
                        in->readIntoBuffer(static_cast<uint64_t>(tile.width * tile.height * size), false));
        copyPixels(size, in->buffer(), tile);
        return kYResultOK;
    }
    // Background, foreground and count in one read.
    uint8_t header[9];
    uint64_t headerLength = ((subencoding & kBackgroundSpecified) ? size : 0) +
                            ((subencoding & kForegroundSpecified) ? size : 0) +
                            ((subencoding & kAnySubrects) ? 1 : 0);
    RFB_DECODER_TRY(kRFBDecoderHextileFile, in->readExactly(header, headerLength));
    const uint8_t* at = header;
    if (subencoding & kBackgroundSpecified) background_ = loadPixel(at, size), at += size;
    fillPixel(size, background_, tile);
    if (subencoding & kForegroundSpecified) foreground_ = loadPixel(at, size), at += size;
    if (!(subencoding & kAnySubrects)) return kYResultOK;

    const bool coloured = subencoding & kSubrectsColoured;
    const uint64_t step = coloured ? static_cast<uint64_t>(size) + 2 : 2;
    const uint64_t count = *at;
    // At most 255 x 6 = 1530 bytes.
    RFB_DECODER_TRY(kRFBDecoderHextileFile, in->readIntoBuffer(count * step, false));
    foreground_ = fillHextileSubrects(size, tile, in->buffer(), count, coloured, foreground_);
    return kYResultOK;
}
