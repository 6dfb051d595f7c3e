/*
 * Turns a source scale and a content size into the pixels each tile reads and the matrix that
 * places the tiles. The public setters only submit a value under its key; it takes hold in
 * setValueForProperty(). The pixel lookup, the readiness check and the matrix use applied values
 * alone, so a submitted value does not affect them before then.
 */
#include "ZoduDideruz/GLToolkit/YGLTiledSprite.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYIntSizeValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNumber.h"

#include <cmath>

const YClassName YGLTiledSprite::kClassName = "YGLTiledSprite";

YSmartPtr<YGLTiledSprite> YGLTiledSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLTiledSprite> sprite = YMake<YGLTiledSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* YGLTiledSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTileGridSprite::cast(name);
}

bool YGLTiledSprite::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kScaleKey:
        // A null gives 0, not the initial 1, and tileSourceRect() then asks for rectangles without
        // any area.
        sourceScale_ = number ? number->doubleValue() : 0.0;
        return true;
    case kOptionKey:
        option_ = number ? number->intValue() : 0;
        return true;
    case kContentSizeKey: {
        const YGLYIntSizeValue* size = YCastPtr<YGLYIntSizeValue>(value);
        setContentSizeDirect(size ? size->value() : YIntSize{});
        return true;
    }
    default:
        return YGLTileGridSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLTiledSprite::valueForProperty(int32_t key) const
{
    switch (key) {
    case kScaleKey:
        return YNumber::numberWithDouble(sourceScale_);
    case kOptionKey:
        return YNumber::numberWithInt(option_);
    case kContentSizeKey:
        return YGLYIntSizeValue::create(appliedContentSize());
    default:
        return YGLTileGridSprite::valueForProperty(key);
    }
}

double YGLTiledSprite::scale() const
{
    YGLRenderManager* manager = renderManager();
    // The manager may hold a value that is not applied yet, so it is asked first. Without a
    // manager or such a value, the applied one answers; contentSize() and option() do the same.
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kScaleKey) : nullptr;
    return number ? number->doubleValue() : sourceScale_;
}

void YGLTiledSprite::setScale(double scale)
{
    submitProperty(YNumber::numberWithDouble(scale).get(), kScaleKey);
}

YIntSize YGLTiledSprite::contentSize() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYIntSizeValue> size =
        manager ? manager->propertyValue<YGLYIntSizeValue>(this, kContentSizeKey) : nullptr;
    return size ? size->value() : appliedContentSize();
}

void YGLTiledSprite::setContentSize(YIntSize size)
{
    submitProperty(YGLYIntSizeValue::create(size).get(), kContentSizeKey);
}

int32_t YGLTiledSprite::option() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kOptionKey) : nullptr;
    return number ? number->intValue() : option_;
}

void YGLTiledSprite::setOption(int32_t option)
{
    submitProperty(YNumber::numberWithInt(option).get(), kOptionKey);
}

YIntRect YGLTiledSprite::tileSourceRect(YIntPoint origin) const
{
    YIntSize tile = appliedTileSize();
    double s = sourceScale_;
    // Products are truncated to whole pixels: at scale 1.3 a 256-unit tile asks for 332, not
    // 332.8. Edge tiles ask for a full tile too and rely on the clipping: at scale 1, one at x =
    // 512 in a 600-pixel bitmap comes back 88 wide.
    YIntRect rect{int64_t(double(origin.x) * s), int64_t(double(origin.y) * s),
                  int64_t(double(tile.width) * s), int64_t(double(tile.height) * s)};
    return clipToBitmap(rect);
}

bool YGLTiledSprite::readyToRebuild() const
{
    YBitmap* bitmap = appliedBitmap();
    YRect frame = appliedFrame();
    double scale = appliedContentsScale();
    // A bitmap can be applied before its frame, and until the two match exactly the grid stays
    // marked. At contents scale 2 a 512 × 256 frame needs a 1024 × 512 bitmap.
    return bitmap && bitmap->size().width == int64_t(scale * frame.width) &&
           bitmap->size().height == int64_t(scale * frame.height);
}

YGLMatrix4 YGLTiledSprite::tileMatrix() const
{
    YPoint offset = frameOffset(), view = viewportOrigin();
    YGLMatrix4 m = YGLMatrix4::makeTranslation(float(offset.x - view.x), float(offset.y - view.y), 0);
    // Zero or a negative scale falls back to 1, which keeps the division below finite. The frame's
    // size plays no part, so the tiles are not stretched to it.
    float scale = appliedContentsScale() > 0 ? appliedContentsScale() : 1.0f;
    m.scale(1 / scale, 1 / scale, 1);
    return m;
}
