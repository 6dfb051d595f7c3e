/*
 * Adds a running angle to a sprite: prepare advances it, render draws the texture turned by it,
 * and hiding resets it. Each prepare also requests the next frame, which keeps the motion going
 * without outside redraws.
 */
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "Engine/ViewerScene/Widgets/HVGLSpriteDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"

#include <numbers>

const YClassName HVGLSpinner::kClassName = "HVGLSpinner";

YSmartPtr<HVGLSpinner> HVGLSpinner::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLSpinner> spinner = YMake<HVGLSpinner>();
    spinner->setDefaultsFromRenderManager(manager);
    return spinner;
}

void* HVGLSpinner::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

YGLMatrix4 HVGLSpinner::prepare(YGLPrepareInfo* info)
{
    // The step is elapsed time times pi: 0.5 seconds add pi / 2, a quarter turn.
    angle_ += info->elapsedTime * std::numbers::pi_v<float>;
    info->needsAnotherFrame = true;
    return YGLSprite::prepare(info);
}

void HVGLSpinner::render(YGLRenderInfo* info)
{
    if (!info || !HVGLCanDrawTexture(this)) return;
    // Moving (0.5, 0.5) to the origin and back keeps the middle of the unit square fixed.
    YGLMatrix4 turn = YGLMatrix4::makeTranslation(0.5f, 0.5f, 0);
    turn.rotateZ(angle_);
    turn.translate(-0.5f, -0.5f, 0);
    drawTexturedQuad(info, appliedModel(), appliedEffect(), appliedTexture(),
                     HVGLPassRect(this, appliedFrame()), appliedAlpha(), &turn);
}

void HVGLSpinner::applyVisible(bool visible)
{
    YGLSprite::applyVisible(visible);
    if (!visible) angle_ = 0;
}
