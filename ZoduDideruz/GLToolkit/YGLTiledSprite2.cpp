/*
 * Shows a chosen rectangle of the bitmap, cut into tiles and stretched to the sprite's frame.
 * Applying a bitmap resets that rectangle to the whole picture, and applying a different rectangle
 * marks the grid for a rebuild. A rectangle meant for a new bitmap therefore has to be applied
 * after it.
 */
#include "ZoduDideruz/GLToolkit/YGLTiledSprite2.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>

const YClassName YGLTiledSprite2::kClassName = "YGLTiledSprite2";

YSmartPtr<YGLTiledSprite2> YGLTiledSprite2::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLTiledSprite2> sprite = YMake<YGLTiledSprite2>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* YGLTiledSprite2::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTileGridSprite::cast(name);
}

bool YGLTiledSprite2::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kOptionKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        option_ = number ? number->intValue() : 0;
        return true;
    }
    case kSourceRectKey: {
        const YGLYIntRectValue* rect = YCastPtr<YGLYIntRectValue>(value);
        setSourceRectDirect(rect ? rect->value() : YIntRect{});
        return true;
    }
    default:
        return YGLTileGridSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLTiledSprite2::valueForProperty(int32_t key) const
{
    if (key == kOptionKey) return YNumber::numberWithInt(option_);
    if (key == kSourceRectKey) return YGLYIntRectValue::create(sourceRect_);
    return YGLTileGridSprite::valueForProperty(key);
}

void YGLTiledSprite2::applyBitmap(YBitmap* bitmap)
{
    YGLTileGridSprite::applyBitmap(bitmap);
    // Assigned directly, since the base call above already marks the grid.
    sourceRect_ = bitmap ? YIntRect{0, 0, bitmap->size().width, bitmap->size().height} : YIntRect{};
}

YIntRect YGLTiledSprite2::sourceRect() const
{
    YGLRenderManager* manager = renderManager();
    // A submitted rectangle may still wait to be applied, so the answer can differ from
    // sourceRect_, which the tiles are cut by.
    YSmartPtr<YGLYIntRectValue> rect =
        manager ? manager->propertyValue<YGLYIntRectValue>(this, kSourceRectKey) : nullptr;
    return rect ? rect->value() : sourceRect_;
}

void YGLTiledSprite2::setSourceRect(YIntRect rect)
{
    submitProperty(YGLYIntRectValue::create(rect).get(), kSourceRectKey);
}

void YGLTiledSprite2::setSourceRectDirect(YIntRect rect)
{
    // Without this check, setting the same rectangle again would cut and upload every tile anew.
    if (rect == sourceRect_) return;
    sourceRect_ = rect;
    markTiles();
}

int32_t YGLTiledSprite2::option() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kOptionKey) : nullptr;
    return number ? number->intValue() : option_;
}

void YGLTiledSprite2::setOption(int32_t option)
{
    submitProperty(YNumber::numberWithInt(option).get(), kOptionKey);
}

YIntRect YGLTiledSprite2::tileSourceRect(YIntPoint origin) const
{
    YIntSize tile = appliedTileSize();
    YIntRect rect{origin.x + sourceRect_.x, origin.y + sourceRect_.y, tile.width, tile.height};
    // Keeps the last tiles from reading bitmap pixels beside the rectangle: with {100, 50, 300,
    // 200}, the tile at x = 256 starts at pixel 356 and is trimmed to 100 + 300 − 356 = 44. An
    // empty rectangle sets no limit; the bitmap's edges alone then bound the tile.
    if (sourceRect_.width > 0 && sourceRect_.height > 0) {
        rect.width = std::min(rect.width, sourceRect_.x + sourceRect_.width - rect.x);
        rect.height = std::min(rect.height, sourceRect_.y + sourceRect_.height - rect.y);
    }
    return clipToBitmap(rect);
}

YGLMatrix4 YGLTiledSprite2::tileMatrix() const
{
    YRect f = appliedFrame();
    YPoint offset = frameOffset(), view = viewportOrigin();
    YIntSize content = appliedContentSize();
    // Stretches the content to the frame: 300 units in a 600-point frame are drawn at twice their
    // size. Empty content gives 0, which avoids the division and collapses the tiles.
    float sx = content.width > 0 ? float(f.width / double(content.width)) : 0.0f;
    float sy = content.height > 0 ? float(f.height / double(content.height)) : 0.0f;
    YGLMatrix4 m =
        YGLMatrix4::makeTranslation(float(f.x + offset.x - view.x), float(f.y + offset.y - view.y), 0);
    m.scale(sx, sy, 1);
    return m;
}
