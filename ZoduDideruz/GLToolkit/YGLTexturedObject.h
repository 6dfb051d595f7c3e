#pragma once
// A poly object that draws a bitmap (key 13) through a texture of the back end (key 14), made
// on the first bitmap with the object's filtering mode (key 15, 1 interpolated by default).
// A new bitmap is uploaded into the same texture. The texture goes to the drawing thread when
// the object dies.

#include "ZoduDideruz/GLToolkit/YGLPolyObject.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YIntSize.h"

class YGLTexturedObject : public YGLPolyObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kBitmapKey = 13;
    static constexpr int32_t kTextureKey = 14;
    static constexpr int32_t kFilteringModeKey = 15;

    ~YGLTexturedObject() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    // The texture (14) is not readable.
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // Stores the bitmap, makes the texture when there is none yet and uploads the bitmap (none
    // included) into it.
    virtual void applyBitmap(YBitmap* bitmap);
    virtual void applyFilteringMode(YGLTextureFilteringMode mode);

    void setBitmap(YBitmap* bitmap);
    YSmartPtr<YBitmap> bitmap() const;
    void setTexture(YGLTexture* texture);
    void setFilteringMode(YGLTextureFilteringMode mode);
    YGLTextureFilteringMode filteringMode() const;

    // The bitmap's size in points (pixels times bitmap scale over contents scale, rounded half
    // away from zero): of the newest submitted bitmap and scales, and of the applied ones.
    YIntSize bitmapSize() const;
    YIntSize scaledBitmapSize() const;

    YGLTexture* appliedTexture() const { return texture_.get(); }
    YBitmap* appliedBitmap() const { return bitmap_.get(); }
    YGLTextureFilteringMode appliedFilteringMode() const { return filteringMode_; }

protected:
    YGLTexturedObject() = default;
    // Makes the texture when there is none (and the manager has a state manager).
    void ensureTexture();
    void storeBitmap(YBitmap* bitmap) { bitmap_ = bitmap; }

private:
    YSmartPtr<YGLTexture> texture_;
    YSmartPtr<YBitmap> bitmap_;
    YGLTextureFilteringMode filteringMode_ = 1;
};
