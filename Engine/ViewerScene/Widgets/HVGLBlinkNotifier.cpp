/*
 * Blinks the notifier's icon by counting frame time in prepare and flipping the icon's visibility,
 * while hover events change only the icon's alpha. The two are independent, so the blinking goes
 * on under the pointer.
 */
#include "Engine/ViewerScene/Widgets/HVGLBlinkNotifier.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"

const YClassName HVGLBlinkNotifier::kClassName = "HVGLBlinkNotifier";

YSmartPtr<HVGLBlinkNotifier> HVGLBlinkNotifier::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLBlinkNotifier> notifier = YMake<HVGLBlinkNotifier>();
    notifier->setDefaultsFromRenderManager(manager);
    return notifier;
}

void* HVGLBlinkNotifier::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVGLNotifier::cast(name);
}

void HVGLBlinkNotifier::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    HVGLNotifier::setDefaultsFromRenderManager(manager);
    icon()->setAcceptsEvents(false);
    label()->setAcceptsEvents(false);
}

YGLMatrix4 HVGLBlinkNotifier::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = HVGLNotifier::prepare(info);
    blinkTime_ += info->elapsedTime;
    // The count restarts at 0 and drops any surplus: with frames of 0.5 s, the fourth reaches 2.0
    // and does nothing, the fifth reaches 2.5 and flips the icon.
    if (blinkTime_ > kBlinkInterval) {
        blinkTime_ = 0;
        icon()->applyVisible(!icon()->isVisibleApplied());
    }
    info->needsAnotherFrame = true;
    return world;
}

void HVGLBlinkNotifier::render(YGLRenderInfo* info)
{
    // Draws the sprite directly, bypassing HVGLNotifier::render.
    renderSprite(info);
}

void HVGLBlinkNotifier::handleMouseEvent(YGLMouseEvent*) {}

void HVGLBlinkNotifier::handleEvent(YGLHiLevelEvent* event)
{
    if (!YCastPtr<YGLHoverEvent>(event)) return;
    if (event->state == 0)
        icon()->setAlpha(kHoveredIconAlpha);
    else if (event->state == 2)
        icon()->setAlpha(1.0f);
}
