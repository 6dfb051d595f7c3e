/*
 * Reads a 4-byte length, checks it, buffers that many bytes and hands them to the codec, which
 * draws into the layer at the rectangle's position. The codec is made with the decoder and kept
 * between calls, since a later message can refer to what an earlier one stored. A failure at one
 * step returns before the next one runs.
 */
#include "Engine/RFB/Decoders/RFBDecoderMVS.h"

#include "Engine/RFB/Stream/RFBByteOrder.h"
#include "RizuDuvadudova/YLog.h"

const YClassName RFBDecoderMVS::kClassName = "RFBDecoderMVS";

namespace {

constexpr const char* kRFBDecoderMVSFile = "Engine/RFB/Decoders/RFBDecoderMVS";
constexpr const char* kRFBDecoderMVSTag = "RFBDecoderMVS";

YObject* createRFBDecoderMVS()
{
    return new RFBDecoderMVS();
}

} // namespace

void RFBDecoderMVS::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderMVS);
}

RFBDecoderMVS::RFBDecoderMVS() : codec_(YMake<HVDecoderMVS>())
{
}

RFBDecoderMVS::~RFBDecoderMVS() = default;

void* RFBDecoderMVS::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

void RFBDecoderMVS::setStrictCacheIndex(bool strict)
{
    codec_->setStrictCacheIndex(strict);
}

YResult RFBDecoderMVS::decode32(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    uint8_t header[4];
    RFB_DECODER_TRY(kRFBDecoderMVSFile, source()->readExactly(header, sizeof header));
    // Most significant byte first: 00 00 01 00 is 256 bytes.
    const uint32_t length = RFBReadBE32(header);
    // Tested before buffering, so a larger length never reaches readIntoBuffer; exactly
    // 100,000,000 still passes.
    if (length > kMaximumMessageLength) {
        YLog(kRFBDecoderMVSTag, this, kYLogLevelDebug, "error: packet is too big.");
        return kYResultFBInvalidMessageFormat;
    }
    RFB_DECODER_TRY(kRFBDecoderMVSFile, source()->readIntoBuffer(length, true));
    RFB_DECODER_TRY(kRFBDecoderMVSFile, codec_->decode(source()->buffer(), length, layer(), rect.x, rect.y,
                                                      rect.width, rect.height));
    return kYResultOK;
}
