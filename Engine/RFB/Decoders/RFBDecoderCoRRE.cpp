/*
 * Decodes CoRRE rectangles by handing them to the shared decodeRRE with the compact flag set. The
 * three entry points differ only in the bytes per pixel they pass: 1, 2 or 4. Each one returns the
 * error from checkReady before decodeRRE is called.
 */
#include "Engine/RFB/Decoders/RFBDecoderCoRRE.h"

const YClassName RFBDecoderCoRRE::kClassName = "RFBDecoderCoRRE";

namespace {

constexpr const char* kRFBDecoderCoRREFile = "Engine/RFB/Decoders/RFBDecoderCoRRE";
constexpr bool kCoRRECompact = true;

YObject* createRFBDecoderCoRRE()
{
    return new RFBDecoderCoRRE();
}

} // namespace

void RFBDecoderCoRRE::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderCoRRE);
}

void* RFBDecoderCoRRE::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderCoRRE::decode8(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(1, rect, kCoRRECompact, kRFBDecoderCoRREFile);
}

YResult RFBDecoderCoRRE::decode16(YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(2, rect, kCoRRECompact, kRFBDecoderCoRREFile);
}

// The pixel format is ignored here; decodeRRE is told only that a pixel takes 4 bytes.
YResult RFBDecoderCoRRE::decode32(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    return decodeRRE(4, rect, kCoRRECompact, kRFBDecoderCoRREFile);
}
