#pragma once
// What a session knows of the remote pointer: where the pointer is (-1, -1 until the session
// learns it) and the cursor the server shows, with its hotspot and the scale it was drawn for.
// Holds no lock: the session reads and writes it with its session mutex held.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

class HVRemoteConnectionCursor {
public:
    YIntPoint pointerPosition() const { return pointerPosition_; }
    void setPointerPosition(YIntPoint point) { pointerPosition_ = point; }

    // Replaces the image, hotspot and scale together; a null image is no cursor.
    void setCursor(YBitmap* image, YIntPoint hotspot, double scale);
    YSmartPtr<YBitmap> image() const { return image_; }
    YIntPoint hotspot() const { return hotspot_; }
    double scale() const { return scale_; }

private:
    YIntPoint pointerPosition_{-1, -1};
    YSmartPtr<YBitmap> image_;
    YIntPoint hotspot_{0, 0};
    double scale_ = 1.0;
};
