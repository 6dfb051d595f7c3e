// Fuzz target: streams of Tight rectangles into a small framebuffer.

#include "Engine/RFB/Decoders/DecoderFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RFBFuzzDecoder(7, data, size);
}
