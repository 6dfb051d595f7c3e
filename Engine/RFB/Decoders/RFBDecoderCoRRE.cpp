#include "Engine/RFB/Decoders/RFBDecoderCoRRE.h"

const YClassName RFBDecoderCoRRE::kClassName = "RFBDecoderCoRRE";

namespace {

constexpr const char* kFile = "Engine/RFB/Decoders/RFBDecoderCoRRE";
constexpr bool kCompact = true;

YObject* create()
{
    return new RFBDecoderCoRRE();
}

} // namespace

void RFBDecoderCoRRE::registerClass()
{
    registerDecoder(kClassName, create);
}

void* RFBDecoderCoRRE::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderCoRRE::decode8(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(1, rect, kCompact, kFile);
}

YResult RFBDecoderCoRRE::decode16(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(2, rect, kCompact, kFile);
}

YResult RFBDecoderCoRRE::decode32(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(4, rect, kCompact, kFile);
}
