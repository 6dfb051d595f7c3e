/*
 * Builds a cursor from pixels in the session's depth followed by a mask of one bit per pixel. The
 * decode methods differ only in bytes per pixel and meet in decodeShape, which copies the pixels
 * to the cursor bitmap and then lets the mask set their alpha. The rectangle's x and y are the
 * hotspot.
 */
#include "Engine/RFB/Decoders/RFBDecoderCursor.h"

#include <cstring>

const YClassName RFBDecoderCursor::kClassName = "RFBDecoderCursor";

namespace {

constexpr const char* kRFBDecoderCursorFile = "Engine/RFB/Decoders/RFBDecoderCursor";

YObject* createRFBDecoderCursor()
{
    return new RFBDecoderCursor(kYBitmapFormatRGBA32);
}

// Mask rows are padded to whole bytes: a 9 x 3 cursor takes 2 bytes a row, 6 in all.
uint64_t maskBytes(YIntRect rect)
{
    return static_cast<uint64_t>((rect.width + 7) / 8) * static_cast<uint64_t>(rect.height);
}

} // namespace

void RFBDecoderCursor::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderCursor);
}

RFBDecoderCursor::RFBDecoderCursor(YBitmapPixelFormat format) : RFBCursorDecoder(format) {}

void* RFBDecoderCursor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBCursorDecoder::cast(name);
}

YResult RFBDecoderCursor::decode8(YIntRect rect)
{
    return decodeShape(1, rect);
}

YResult RFBDecoderCursor::decode16(YIntRect rect)
{
    return decodeShape(2, rect);
}

YResult RFBDecoderCursor::decode32(const RFBPixelFormat&, YIntRect rect)
{
    return decodeShape(4, rect);
}

YResult RFBDecoderCursor::decodeShape(int32_t size, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    const uint64_t pixelBytes =
        static_cast<uint64_t>(rect.width) * static_cast<uint64_t>(rect.height) * static_cast<uint64_t>(size);
    if (isTooLarge(rect)) {
        // Skips both pixels and mask, so the source stands at the next rectangle although this one
        // is refused.
        RFB_DECODER_TRY(kRFBDecoderCursorFile, skipBytes(pixelBytes + maskBytes(rect)));
        return fail(kRFBDecoderCursorFile, __LINE__, kYResultFBInvalidMessageFormat);
    }
    setHotspot(YIntPoint{rect.x, rect.y});
    RFB_DECODER_TRY(kRFBDecoderCursorFile, source()->readIntoBuffer(pixelBytes, true));
    RFB_DECODER_TRY(kRFBDecoderCursorFile, resizeCursor(rect.width, rect.height));
    // The pixels must be copied before the mask is read, because that read reuses the source's
    // buffer.
    copyShape(size, rect);
    RFB_DECODER_TRY(kRFBDecoderCursorFile, source()->readIntoBuffer(maskBytes(rect), true));
    applyMask(source()->buffer(), rect);
    return kYResultOK;
}

void RFBDecoderCursor::copyShape(int32_t size, YIntRect rect)
{
    const uint8_t* pixels = source()->buffer();
    const int64_t stride = rect.width * size;
    const YIntPoint origin{0, 0};
    switch (size) {
    case 1:
        canvas()->copyPixels8(pixels, rect.width, rect.height, stride, origin);
        break;
    case 2:
        // Both 16-bit layouts take 2 bytes per pixel, so the framebuffer's format decides how they
        // are unpacked.
        if (framebuffer()->pixelFormat() == kYBitmapFormatRGB565)
            canvas()->copyPixels565(pixels, rect.width, rect.height, stride, origin);
        else
            canvas()->copyPixels555(pixels, rect.width, rect.height, stride, origin);
        break;
    default:
        canvas()->copyPixels32(pixels, rect.width, rect.height, stride, origin);
        break;
    }
}

void RFBDecoderCursor::applyMask(const uint8_t* mask, YIntRect rect)
{
    // Both 32-bit formats keep alpha in the top byte of the word.
    YBitmapGeneric* bitmap = cursorBitmap().get();
    const int64_t maskRow = (rect.width + 7) / 8;
    for (int64_t y = 0; y < rect.height; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        const uint8_t* bits = mask + y * maskRow;
        for (int64_t x = 0; x < rect.width; ++x) {
            uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1. A set bit makes
            // the pixel opaque; a clear one zeroes the colour as well as the alpha.
            word = (bits[x / 8] & (0x80u >> (x % 8))) ? (word | 0xFF000000u) : 0u;
            std::memcpy(row + x * 4, &word, 4);
        }
    }
}
