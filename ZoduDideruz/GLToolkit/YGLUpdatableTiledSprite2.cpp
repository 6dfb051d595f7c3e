#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite2.h"

#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLUpdatableTiledSprite2::kClassName = "YGLUpdatableTiledSprite2";

YSmartPtr<YGLUpdatableTiledSprite2> YGLUpdatableTiledSprite2::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLUpdatableTiledSprite2> sprite = YMake<YGLUpdatableTiledSprite2>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* YGLUpdatableTiledSprite2::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTiledSprite2::cast(name);
}

bool YGLUpdatableTiledSprite2::setValueForProperty(YObject* value, int32_t key)
{
    return applyUpdateKey(value, key, kUpdateNowKey) || YGLTiledSprite2::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLUpdatableTiledSprite2::valueForProperty(int32_t key) const
{
    if (YSmartPtr<YObject> value = updateKeyValue(key, kUpdateNowKey)) return value;
    return YGLTiledSprite2::valueForProperty(key);
}

void YGLUpdatableTiledSprite2::rebuildTiles()
{
    YGLTiledSprite2::rebuildTiles();
    clearDirty();
}

void YGLUpdatableTiledSprite2::addDirtyRect(YIntRect rect)
{
    submitProperty(YGLYIntRectValue::create(rect).get(), kMarkDirtyKey);
}

void YGLUpdatableTiledSprite2::requestUpdate() { submitProperty(nullptr, kUpdateNowKey); }

void YGLUpdatableTiledSprite2::setOptionFlag(bool flag)
{
    submitProperty(YNumber::numberWithBool(flag).get(), kOptionFlagKey);
}
