#pragma once
// A tiled sprite that cuts a content area from the top-left of its bitmap, optionally reading
// the bitmap at a higher resolution (source pixels per content unit), and draws the tiles at one
// point per content unit. A marked grid is rebuilt once the bitmap's pixel size matches the
// frame's.
//
// Keys: 22 source scale (a double, 1), 23 a stored integer, 24 content size (a YGLYIntSizeValue).

#include "ZoduDideruz/GLToolkit/YGLTileGridSprite.h"

class YGLTiledSprite : public YGLTileGridSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kScaleKey = 22;
    static constexpr int32_t kOptionKey = 23;
    static constexpr int32_t kContentSizeKey = 24;

    static YSmartPtr<YGLTiledSprite> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    double scale() const;
    void setScale(double scale);
    YIntSize contentSize() const;
    void setContentSize(YIntSize size);
    int32_t option() const;
    void setOption(int32_t option);
    YIntRect tileSourceRect(YIntPoint origin) const override;

protected:
    bool readyToRebuild() const override;
    YGLMatrix4 tileMatrix() const override;

private:
    double sourceScale_ = 1;
    int32_t option_ = 0;
};
