/*
 * Keeps the wish to show the footer and a mark that the change is not yet laid out. setShown
 * submits the wish as a property, which comes back through setValueForProperty to setShownNow;
 * HVGLMultiViewerItem's layout then reads the mark and settles it.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName HVGLMultiViewerFooter::kClassName = "HVGLMultiViewerFooter";

YSmartPtr<HVGLMultiViewerFooter> HVGLMultiViewerFooter::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLMultiViewerFooter> footer = YMake<HVGLMultiViewerFooter>();
    footer->setDefaultsFromRenderManager(manager);
    return footer;
}

void* HVGLMultiViewerFooter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

bool HVGLMultiViewerFooter::setValueForProperty(YObject* value, int32_t key)
{
    if (key != kShownKey) return YGLSceneObject::setValueForProperty(value, key);
    const YNumber* number = YCastPtr<YNumber>(value);
    setShownNow(number && number->boolValue());
    return true;
}

YSmartPtr<YObject> HVGLMultiViewerFooter::valueForProperty(int32_t key) const
{
    if (key == kShownKey) return YNumber::numberWithBool(shown_);
    return YGLSceneObject::valueForProperty(key);
}

void HVGLMultiViewerFooter::setShown(bool shown)
{
    submitProperty(YNumber::numberWithBool(shown).get(), kShownKey);
}

void HVGLMultiViewerFooter::setShownNow(bool shown)
{
    // Repeating the current wish must not set changed_, or the next layout would animate a footer
    // that stays as it is.
    if (shown == shown_) return;
    shown_ = shown;
    changed_ = true;
    if (!shown) applyVisible(false);
}
