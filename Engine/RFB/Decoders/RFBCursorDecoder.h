#pragma once
// What the two cursor decoders share: they draw a cursor shape into a bitmap of their own (not
// into the framebuffer) and keep its hotspot, both read by the protocol reader after a decode.
// The cursor format is a 32-bit one, the session's internal format; any other is taken as RGBA32
// because a cursor needs its alpha.
//
// Cursor sides come from the server: a side above kMaximumCursorSide is refused (-1001) after its
// bytes are skipped in bounded chunks, so the stream stays aligned and the old cursor stays.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

class RFBCursorDecoder : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kMaximumCursorSide = 1024;

    explicit RFBCursorDecoder(YBitmapPixelFormat format);
    void* cast(YClassName name) const override;

    YBitmapPixelFormat cursorFormat() const { return cursorFormat_; }
    // The last decoded cursor (retained); empty (0 by 0) before the first.
    YSmartPtr<YBitmapGeneric> cursorBitmap() const { return cursorBitmap_; }
    YIntPoint hotspot() const { return hotspot_; }

protected:
    static bool isTooLarge(YIntRect rect);
    // Reads and drops n bytes, a bounded chunk at a time.
    YResult skipBytes(uint64_t n);
    // Resizes the cursor bitmap; 0 or the bitmap's code.
    YResult resizeCursor(int64_t width, int64_t height);
    YBitmapCanvas* canvas() const { return canvas_.get(); }
    void setHotspot(YIntPoint hotspot) { hotspot_ = hotspot; }

private:
    YBitmapPixelFormat cursorFormat_;
    YSmartPtr<YBitmapGeneric> cursorBitmap_;
    YSmartPtr<YBitmapCanvas> canvas_;
    YIntPoint hotspot_;
};
