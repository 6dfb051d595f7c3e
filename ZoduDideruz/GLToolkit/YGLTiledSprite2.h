#pragma once
// A tiled sprite that cuts a chosen source rectangle of its bitmap and stretches the result over
// its frame. A new bitmap shows whole until another rectangle is chosen.
//
// Keys: 22 a stored integer, 23 source rectangle (a YGLYIntRectValue).

#include "ZoduDideruz/GLToolkit/YGLTileGridSprite.h"

class YGLTiledSprite2 : public YGLTileGridSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kOptionKey = 22;
    static constexpr int32_t kSourceRectKey = 23;

    static YSmartPtr<YGLTiledSprite2> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Also shows the whole bitmap.
    void applyBitmap(YBitmap* bitmap) override;

    YIntRect sourceRect() const;
    void setSourceRect(YIntRect rect);
    // Marks the grid only for another rectangle.
    void setSourceRectDirect(YIntRect rect);
    YIntRect appliedSourceRect() const { return sourceRect_; }
    int32_t option() const;
    void setOption(int32_t option);
    YIntRect tileSourceRect(YIntPoint origin) const override;

protected:
    YIntSize contentSizeForRebuild() const override { return sourceRect_.size(); }
    YGLMatrix4 tileMatrix() const override;

private:
    YIntRect sourceRect_;
    int32_t option_ = 0;
};
