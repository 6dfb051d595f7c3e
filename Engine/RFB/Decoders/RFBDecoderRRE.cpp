#include "Engine/RFB/Decoders/RFBDecoderRRE.h"

const YClassName RFBDecoderRRE::kClassName = "RFBDecoderRRE";

namespace {

constexpr const char* kFile = "Engine/RFB/Decoders/RFBDecoderRRE";
constexpr bool kCompact = false;

YObject* create()
{
    return new RFBDecoderRRE();
}

} // namespace

void RFBDecoderRRE::registerClass()
{
    registerDecoder(kClassName, create);
}

void* RFBDecoderRRE::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderRRE::decode8(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(1, rect, kCompact, kFile);
}

YResult RFBDecoderRRE::decode16(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(2, rect, kCompact, kFile);
}

YResult RFBDecoderRRE::decode32(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(4, rect, kCompact, kFile);
}
