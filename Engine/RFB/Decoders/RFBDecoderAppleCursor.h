#pragma once
// The Apple cursor pseudo-encoding (1104): a cursor id (u32). Ids below 1000 name one of six
// built-in cursors (an unknown one gives the arrow, id 0). Ids of 1000 and above come with a
// compressed length (u32) and that many bytes of zlib data inflating to width x height 32-bit
// pixels and then width x height alpha bytes; the rectangle's x and y are the hotspot. Each such
// cursor is cached under its id, and a later rectangle of all zeros with the id reuses it without
// data. Uncached ids, incomplete cache entries and empty data give the arrow and succeed; data
// that cannot be inflated gives -1 (its bytes are still read, so the stream stays aligned).
// Pixels the data does not fill stay 0 (transparent).

#include "Engine/RFB/Decoders/RFBAppleCursorImages.h"
#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "RizuDuvadudova/YMutableDictionary.h"

class RFBDecoderAppleCursor : public RFBCursorDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();

    explicit RFBDecoderAppleCursor(YBitmapPixelFormat format);
    void* cast(YClassName name) const override;
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override;

    // A new bitmap of the cursor format holding built-in cursor `id` (0..5), its hotspot through
    // the out-parameter; null for any other id.
    YSmartPtr<YBitmapGeneric> predefinedCursor(int64_t id, YIntPoint* outHotspot) const;
    // Id (YNumber) to { "bitmap", "width", "height", "hotspotX", "hotspotY" }.
    const YMutableDictionary* cursorCache() const { return cursorCache_.get(); }

private:
    YResult usePredefined(uint32_t id);
    YResult useCached(uint32_t id);
    YResult receiveCursor(uint32_t id, YIntRect rect);
    YResult inflateCursor(uint64_t length, uint8_t* destination, uint64_t size);
    YResult readLength(uint64_t* outLength);
    YResult show(const uint8_t* pixels, int64_t width, int64_t height, YIntPoint hotspot, bool rgba);

    const RFBAppleCursorImage* predefinedCursors_[kRFBAppleCursorImageCount];
    YSmartPtr<YMutableDictionary> cursorCache_;
};
