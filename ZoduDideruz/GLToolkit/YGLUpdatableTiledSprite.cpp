#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite.h"

#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLUpdatableTiledSprite::kClassName = "YGLUpdatableTiledSprite";

YSmartPtr<YGLUpdatableTiledSprite> YGLUpdatableTiledSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLUpdatableTiledSprite> sprite = YMake<YGLUpdatableTiledSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* YGLUpdatableTiledSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTiledSprite::cast(name);
}

bool YGLUpdatableTiledSprite::setValueForProperty(YObject* value, int32_t key)
{
    return applyUpdateKey(value, key, kUpdateNowKey) || YGLTiledSprite::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLUpdatableTiledSprite::valueForProperty(int32_t key) const
{
    if (YSmartPtr<YObject> value = updateKeyValue(key, kUpdateNowKey)) return value;
    return YGLTiledSprite::valueForProperty(key);
}

void YGLUpdatableTiledSprite::rebuildTiles()
{
    YGLTiledSprite::rebuildTiles();
    clearDirty();
}

void YGLUpdatableTiledSprite::addDirtyRect(YIntRect rect)
{
    submitProperty(YGLYIntRectValue::create(rect).get(), kMarkDirtyKey);
}

void YGLUpdatableTiledSprite::requestUpdate() { submitProperty(nullptr, kUpdateNowKey); }

void YGLUpdatableTiledSprite::setOptionFlag(bool flag)
{
    submitProperty(YNumber::numberWithBool(flag).get(), kOptionFlagKey);
}
