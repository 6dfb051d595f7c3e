#pragma once
// A new remote cursor: the image (1), its hot spot (2, 3), the cache slot that keeps it (4; -1,
// written only from 0 up, when it is not kept) and its scale (5; 1.0 when absent, always written).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

class HVPVideoMessageNewCursorImage : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageNewCursorImage() : HVPVideoMessage(kHVPVideoNewCursorImage) {}
    HVPVideoMessageNewCursorImage(YBitmap* image, int32_t hotX, int32_t hotY, int32_t slot, double scale)
        : HVPVideoMessage(kHVPVideoNewCursorImage), image_(image), hotX_(hotX), hotY_(hotY), slot_(slot), scale_(scale)
    {
    }
    YBitmap* image() const { return image_.get(); }
    int32_t hotX() const { return hotX_; }
    int32_t hotY() const { return hotY_; }
    int32_t slot() const { return slot_; }
    double scale() const { return scale_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YSmartPtr<YBitmap> image_;
    int32_t hotX_ = 0;
    int32_t hotY_ = 0;
    int32_t slot_ = -1;
    double scale_ = 1.0;
};
