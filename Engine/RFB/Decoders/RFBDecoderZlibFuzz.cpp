// Fuzz target: streams of rectangles of the zlib family into a small framebuffer; the first
// byte picks the encoding (6, 1000, 1001, 1002 or SolMonoZip).

#include "Engine/RFB/Decoders/DecoderFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t kEncodings[] = {6, 1000, 1001, 1002, -65528};
    if (size < 1) return 0;
    return RFBFuzzDecoder(kEncodings[data[0] % 5], data + 1, size - 1);
}
