#pragma once
// The class name under which the platform's own bitmap registers with the class factory.

#include "ZoduDideruz/Bitmap/YBitmap.h"

class YBitmapPlatform : public YBitmap {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // Receives the optional context object given to YBitmap::bitmapWithFormat.
    virtual void setRenderContext(YObject* context) = 0;

protected:
    YBitmapPlatform() = default;
};
