// Fuzz target: streams of Apple cursor rectangles, built-in, cached and compressed.

#include "Engine/RFB/Decoders/CursorDecoderFuzzSupport.h"
#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RFBFuzzCursorDecoder<RFBDecoderAppleCursor>(data, size);
}
