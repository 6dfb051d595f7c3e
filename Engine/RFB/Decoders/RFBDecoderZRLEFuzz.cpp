// Fuzz target: streams of ZRLE rectangles into a small framebuffer.

#include "Engine/RFB/Decoders/DecoderFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RFBFuzzDecoder(16, data, size);
}
