/*
 * Serves three pixel depths by passing decodeRRE the bytes a pixel takes, 1, 2 or 4, with the flag
 * that picks the plain layout over the compact one. Each entry point returns a negative checkReady
 * result before decodeRRE runs.
 */
#include "Engine/RFB/Decoders/RFBDecoderRRE.h"

const YClassName RFBDecoderRRE::kClassName = "RFBDecoderRRE";

namespace {

constexpr const char* kRFBDecoderRREFile = "Engine/RFB/Decoders/RFBDecoderRRE";
constexpr bool kRRECompact = false;

YObject* createRFBDecoderRRE()
{
    return new RFBDecoderRRE();
}

} // namespace

void RFBDecoderRRE::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderRRE);
}

void* RFBDecoderRRE::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderRRE::decode8(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(1, rect, kRRECompact, kRFBDecoderRREFile);
}

YResult RFBDecoderRRE::decode16(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(2, rect, kRRECompact, kRFBDecoderRREFile);
}

// The format is not passed on: only the size of 4 bytes reaches decodeRRE, whatever the channel
// layout.
YResult RFBDecoderRRE::decode32(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(4, rect, kRRECompact, kRFBDecoderRREFile);
}
