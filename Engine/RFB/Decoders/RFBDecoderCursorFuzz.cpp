// Fuzz target: streams of Cursor pseudo-encoding rectangles.

#include "Engine/RFB/Decoders/CursorDecoderFuzzSupport.h"
#include "Engine/RFB/Decoders/RFBDecoderCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RFBFuzzCursorDecoder<RFBDecoderCursor>(data, size);
}
