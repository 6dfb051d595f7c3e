/*
 * Owns the pixels between a decoder and a bitmap. A decoder calls allocate and fills the rows,
 * then storeInto converts them to the bitmap's format. On destruction a small enough buffer passes
 * to a per-thread slot, from which the next allocate of equal length takes it.
 */
#include "ZoduDideruz/Image/Platform/Linux/YImageDecodedPixels.h"

#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstring>

namespace {

// Decoding a picture of a size seen before reuses the thread's last buffer, so repeated decodes
// (clipboard images, screenshots) do not fault fresh pages in each time; large buffers are not kept.
constexpr uint64_t kKeptBytes = uint64_t{16} << 20;
thread_local uint8_t* tKeptBuffer = nullptr;
thread_local uint64_t tKeptLength = 0;

struct KeptBufferRelease {
    ~KeptBufferRelease() { YFreeIfNotNull(tKeptBuffer); }
};
// Constructed on first use in a thread; the destructor below takes its address so that the kept
// buffer is freed when the thread ends.
thread_local KeptBufferRelease tKeptBufferRelease;

} // namespace

YImageDecodedPixels::~YImageDecodedPixels()
{
    uint64_t length = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    if (pixels && length <= kKeptBytes) {
        (void)&tKeptBufferRelease;
        // The slot holds one buffer, so the newer one displaces the older.
        YFreeIfNotNull(tKeptBuffer);
        tKeptBuffer = pixels;
        tKeptLength = length;
        return;
    }
    YFreeIfNotNull(pixels);
}

bool YImageDecodedPixels::allocate(int64_t w, int64_t h, uint64_t maxBytes)
{
    if (w <= 0 || h <= 0) return false;
    uint64_t total = 0;
    // The products are checked for overflow before the cap: sides of 2^32 each would otherwise
    // wrap to 0 and pass.
    if (__builtin_mul_overflow(static_cast<uint64_t>(w), static_cast<uint64_t>(h), &total) ||
        __builtin_mul_overflow(total, uint64_t{4}, &total) || total > maxBytes)
        return false;
    YFreeIfNotNull(pixels);
    // Only the byte count has to match: a kept 64 x 8 buffer serves 32 x 16, both 2048 bytes. Its
    // old contents are not cleared.
    if (tKeptBuffer && tKeptLength == total) {
        pixels = tKeptBuffer;
        // Ownership moves to this object; a pointer left in the slot would be freed twice.
        tKeptBuffer = nullptr;
    } else {
        pixels = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(total)));
    }
    if (!pixels) return false;
    width = w;
    height = h;
    return true;
}

namespace {

inline uint32_t premultiply(uint32_t channel, uint32_t alpha)
{
    // For 200 and 128, t is 25728, and (25728 + 100) >> 8 gives 100.
    uint32_t t = channel * alpha + 128;
    return (t + (t >> 8)) >> 8; // channel * alpha / 255, rounded
}

// One row to 32-bit pixels in the wanted byte order, premultiplied when asked; opaque pixels
// are copied as whole words.
void convertRow32(const uint8_t* in, uint8_t* out, int64_t width, bool swap, bool premultiplied)
{
    if (!swap && !premultiplied) {
        std::memcpy(out, in, static_cast<size_t>(width * 4));
        return;
    }
    int64_t x = 0;
    while (x < width) {
        if (!swap) {
            // Runs of opaque pixels need no change: copy them whole.
            int64_t run = x;
            while (run < width && in[run * 4 + 3] == 255)
                ++run;
            if (run > x) {
                std::memcpy(out + x * 4, in + x * 4, static_cast<size_t>((run - x) * 4));
                x = run;
                continue;
            }
        }
        uint32_t word;
        std::memcpy(&word, in + x * 4, 4);
        // On a little-endian machine the fourth byte, alpha, is the top one in both orders, so
        // premultiplying works the same before the swap.
        uint32_t a = word >> 24;
        if (premultiplied && a != 255) {
            word = premultiply(word & 0xFF, a) | premultiply((word >> 8) & 0xFF, a) << 8 |
                   premultiply((word >> 16) & 0xFF, a) << 16 | a << 24;
        }
        if (swap) word = YPixelSwap(word);
        std::memcpy(out + x * 4, &word, 4);
        ++x;
    }
}

// The 16-bit format keeps no translucency, so colours are always scaled by alpha, as if drawn over
// black; alpha 255 leaves them unchanged.
void convertRow555(const uint8_t* in, uint16_t* out, int64_t width, bool bgra)
{
    for (int64_t x = 0; x < width; ++x, in += 4) {
        uint32_t a = in[3];
        uint32_t r = premultiply(in[bgra ? 2 : 0], a), g = premultiply(in[1], a), b = premultiply(in[bgra ? 0 : 2], a);
        out[x] = YPixel32To555(YPixelPackRGBA(r, g, b, a));
    }
}

} // namespace

YResult YImageDecodedPixels::storeInto(YBitmap* bitmap) const
{
    if (!pixels) return kYResultFail;
    if (bitmap->setSize(width, height) != kYResultOK || !bitmap->pixels()) return kYResultFail;
    YBitmapPixelFormat format = bitmap->pixelFormat();
    // Row width is checked before writing, as the converters trust `width` and do no bounds
    // checks.
    if (bitmap->size().width != width || bitmap->size().height != height ||
        bitmap->bytesPerRow() < width * YBitmapBytesPerPixel(format))
        return kYResultFail;
    // Opaque pictures skip the multiplication, and bitmaps with straight alpha get the colours as
    // decoded.
    const bool premultiplied = hasAlpha && bitmap->holdsPremultipliedAlpha();
    bitmap->beginDrawing();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* in = pixels + y * width * 4;
        uint8_t* out = bitmap->pixelsOfRow(y);
        if (format == kYBitmapFormatRGB555)
            convertRow555(in, reinterpret_cast<uint16_t*>(out), width, bgra);
        else
            convertRow32(in, out, width, bgra != (format == kYBitmapFormatBGRA32), premultiplied);
    }
    bitmap->endDrawing();
    return kYResultOK;
}
