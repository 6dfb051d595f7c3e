/*
 * Sets up the cursor bitmap at 0 by 0 with a canvas created over it, and implements the size test,
 * the skip and the resize that derived cursor decoders combine.
 */
#include "Engine/RFB/Decoders/RFBCursorDecoder.h"

const YClassName RFBCursorDecoder::kClassName = "RFBCursorDecoder";

namespace {

constexpr uint64_t kSkipChunk = 64 * 1024;

} // namespace

RFBCursorDecoder::RFBCursorDecoder(YBitmapPixelFormat format)
    : cursorFormat_(YBitmapIs32Bit(format) ? format : kYBitmapFormatRGBA32)
{
    cursorBitmap_ = YBitmapGeneric::bitmapWithFormat(cursorFormat_);
    cursorBitmap_->setSize(0, 0);
    canvas_ = YBitmapCanvas::create(cursorBitmap_.get());
}

void* RFBCursorDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

// A side of exactly 1024 still passes; 1025 does not.
bool RFBCursorDecoder::isTooLarge(YIntRect rect)
{
    return rect.width > kMaximumCursorSide || rect.height > kMaximumCursorSide;
}

// Skipping 150000 bytes takes reads of 65536, 65536 and 18928; a failed read ends the skip with
// its code.
YResult RFBCursorDecoder::skipBytes(uint64_t n)
{
    while (n > 0) {
        uint64_t part = n < kSkipChunk ? n : kSkipChunk;
        if (YResult result = source()->readIntoBuffer(part, true); result < 0) return result;
        n -= part;
    }
    return kYResultOK;
}

YResult RFBCursorDecoder::resizeCursor(int64_t width, int64_t height)
{
    return cursorBitmap_->setSize(width, height);
}
