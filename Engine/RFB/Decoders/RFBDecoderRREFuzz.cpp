// Fuzz target: streams of RRE rectangles into a small framebuffer.

#include "Engine/RFB/Decoders/DecoderFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // RRE and CoRRE share one family: the first input byte's top bit picks CoRRE.
    if (size < 1) return 0;
    return RFBFuzzDecoder((data[0] & 0x80) ? 4 : 2, data, size);
}
