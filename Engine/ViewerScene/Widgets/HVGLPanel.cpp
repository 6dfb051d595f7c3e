#include "Engine/ViewerScene/Widgets/HVGLPanel.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "RizuDuvadudova/YNull.h"

const YClassName HVGLPanel::kClassName = "HVGLPanel";

namespace {

bool contains(const YGLSceneObject* object, const YGLSceneObject* wanted)
{
    if (object == wanted) return true;
    YSmartPtr<YArray> children = object->children();
    for (uint64_t i = 0; children && i < children->count(); ++i)
        if (const YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i)))
            if (contains(child, wanted)) return true;
    return false;
}

} // namespace

YSmartPtr<HVGLPanel> HVGLPanel::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLPanel> panel = YMake<HVGLPanel>();
    panel->setDefaultsFromRenderManager(manager);
    return panel;
}

HVGLPanel::~HVGLPanel()
{
    fillColor_ = nullptr;
}

void* HVGLPanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLayer::cast(name);
}

bool HVGLPanel::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kFadeOutKey) return YGLLayer::setValueForProperty(value, key);
    animateAlpha(0.0f, float(fadeDuration), 0);
    return true;
}

void HVGLPanel::setFillColor(YColor* color)
{
    fillColor_ = color;
    setNeedsDisplay();
}

void HVGLPanel::drawContent(YRect, YBitmapCanvas* canvas)
{
    if (!canvas || !fillColor_ || !canvas->bitmap()) return;
    YIntSize size = canvas->bitmap()->size();
    canvas->setFillColor(fillColor_.get());
    canvas->fillRoundedRect(YRect{0, 0, double(size.width), double(size.height)},
                            double(cornerRadius) * double(appliedContentsScale()));
}

bool HVGLPanel::isHoveredWithin(const YGLSceneObject* object) const
{
    YGLRenderManager* manager = renderManager();
    const YGLSceneObject* hovered = manager ? manager->hoveredObject() : nullptr;
    return hovered && object && contains(object, hovered);
}

void HVGLPanel::showAndScheduleHide()
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return;
    stopAnimations(kFadeOutKey, kStopInPlace);
    stopAnimationsRecursive(kAlphaKey, kJumpToEnd);
    setAlphaRecursive(1.0f);
    YPoint pointer{0, 0};
    if (YGLSceneObject* root = manager->root())
        if (YSmartPtr<YGLYPointValue> last =
                manager->propertyValue<YGLYPointValue>(root, YGLRenderManager::kLastPointerKey))
            pointer = last->value();
    if (hitTestPoint(pointer) || isHoveredWithin(this)) return;
    YSmartPtr<YNull> none = YNull::null();
    manager->animateProperty(this, none.get(), none.get(), kFadeOutKey, false, 0, float(hideDelay), false);
}
