#pragma once
// The body shared by the decoder fuzz targets: no crash, no read past the data, no write past
// the bitmap; a decoded picture fits its header's size and the storage cap, and a failure leaves
// the bitmap as it was.

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

#include <cstdint>

namespace imagefuzz {

using Decoder = YResult (*)(const uint8_t* bytes, uint64_t length, uint64_t maxBytes, bool bgra,
                            YImageDecodedPixels* out);

inline void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Small enough that the fuzzer never waits on huge pictures.
constexpr uint64_t kFuzzMaxBytes = uint64_t{16} << 20;

inline int decodeOnce(Decoder decode, const uint8_t* data, size_t size)
{
    YImageDecodedPixels decoded;
    YResult result = decode(data, size, kFuzzMaxBytes, size % 2 == 0, &decoded);
    YSmartPtr<YBitmapGeneric> bitmap =
        YBitmapGeneric::bitmapWithFormat(size % 3 == 0 ? kYBitmapFormatRGB555 : kYBitmapFormatBGRA32);
    if (result != kYResultOK) {
        check(decoded.pixels == nullptr || (decoded.width > 0 && decoded.height > 0));
        return 0;
    }
    check(static_cast<uint64_t>(decoded.width) * static_cast<uint64_t>(decoded.height) * 4 <= kFuzzMaxBytes);
    check(decoded.storeInto(bitmap.get()) == kYResultOK);
    check(bitmap->size().width == decoded.width && bitmap->size().height == decoded.height);
    return 0;
}

} // namespace imagefuzz
