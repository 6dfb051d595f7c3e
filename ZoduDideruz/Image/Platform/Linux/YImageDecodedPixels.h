#pragma once
// A decoded image before it goes into a bitmap: straight (not premultiplied) 8-bit pixels, four
// bytes each, in RGBA or BGRA order. Internal to the Linux coders.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YBitmap;

struct YImageDecodedPixels {
    uint8_t* pixels = nullptr; // YMalloc'd, width * height * 4 bytes
    int64_t width = 0;
    int64_t height = 0;
    bool bgra = false;     // byte order B, G, R, A (else R, G, B, A)
    bool hasAlpha = false; // false: every alpha is 255

    YImageDecodedPixels() = default;
    YImageDecodedPixels(const YImageDecodedPixels&) = delete;
    YImageDecodedPixels& operator=(const YImageDecodedPixels&) = delete;
    ~YImageDecodedPixels();
    // Allocates the pixels once the header is known; false when they would pass the cap.
    bool allocate(int64_t width, int64_t height, uint64_t maxBytes);
    // Sizes the bitmap and stores the pixels in its format and alpha convention (premultiplied
    // only where the bitmap holds premultiplied colours; RGB555 composed over black).
    YResult storeInto(YBitmap* bitmap) const;
};

// 0 on success; -1 for corrupt, truncated or oversized data.
// bgra asks for the pixels in B, G, R, A order (for BGRA32 bitmaps), saving a swap later.
YResult YDecodePNG(const uint8_t* bytes, uint64_t length, uint64_t maxBytes, bool bgra, YImageDecodedPixels* out);
YResult YDecodeJPEG(const uint8_t* bytes, uint64_t length, uint64_t maxBytes, bool bgra, YImageDecodedPixels* out);
