#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

const YClassName HVGLLayerHolder::kClassName = "HVGLLayerHolder";

YSmartPtr<HVGLLayerHolder> HVGLLayerHolder::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLLayerHolder> holder = YMake<HVGLLayerHolder>();
    holder->setDefaultsFromRenderManager(manager);
    return holder;
}

void* HVGLLayerHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

bool HVGLLayerHolder::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kDesktopRectKey) return YGLSceneObject::setValueForProperty(value, key);
    const YGLYIntRectValue* rect = YCastPtr<YGLYIntRectValue>(value);
    desktopRect_ = rect ? rect->value() : YIntRect{};
    return true;
}

YSmartPtr<YObject> HVGLLayerHolder::valueForProperty(int32_t key) const
{
    if (key == kDesktopRectKey) return YGLYIntRectValue::create(desktopRect_);
    return YGLSceneObject::valueForProperty(key);
}

YIntRect HVGLLayerHolder::desktopRect() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYIntRectValue> rect =
        manager ? manager->propertyValue<YGLYIntRectValue>(this, kDesktopRectKey) : nullptr;
    return rect ? rect->value() : desktopRect_;
}

void HVGLLayerHolder::setDesktopRect(YIntRect rect)
{
    submitProperty(YGLYIntRectValue::create(rect).get(), kDesktopRectKey);
}
