// Fuzzes the PNG decoder with arbitrary bytes: no crash, no read past the data, no write past
// the bitmap; a decoded picture fits its header's size and the storage cap, and a failure leaves
// the bitmap as it was.

#include "ZoduDideruz/Image/Platform/Linux/ImageDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return imagefuzz::decodeOnce(YDecodePNG, data, size);
}
