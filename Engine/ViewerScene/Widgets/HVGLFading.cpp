/*
 * Fades sprites by animating their alpha property through the render manager. Fading in, fading
 * out and a timed show all go through animateAlpha() and differ in end values, duration and curve.
 * A fade never hides its sprite at the end: HVGLHideWhenFaded() does that, once the alpha
 * animation is over.
 */
#include "Engine/ViewerScene/Widgets/HVGLFading.h"

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <cmath>
#include <cstdint>

namespace {

void animateAlpha(YGLSprite* sprite, float from, float to, float duration, const YGLAnimationCurve& curve)
{
    YGLRenderManager* manager = sprite->renderManager();
    // A sprite without a manager has nothing to run the animation, so its alpha stays as it is.
    if (!manager) return;
    manager->animatePropertyWithCurve(sprite, YNumber::numberWithFloat(from).get(),
                                      YNumber::numberWithFloat(to).get(), YGLSprite::kAlphaKey, true,
                                      duration, 0, true, curve);
}

// A fraction of the total time as the curve's 16-bit share of it, cut toward zero.
uint16_t share(float part, float total)
{
    // The total must be positive and the part between 0 and the total, or the result would not fit
    // 16 bits. A part of 1 in a total of 4 gives 16383.
    return uint16_t(std::trunc(double(part) / double(total) * 65535.0));
}

} // namespace

void HVGLFadeIn(YGLSprite* sprite, float duration)
{
    // Made visible first, as fading in a hidden sprite would show nothing.
    sprite->setVisible(true);
    animateAlpha(sprite, 0.0f, 1.0f, duration, YGLAnimationCurve());
}

void HVGLFadeOut(YGLSprite* sprite, float duration)
{
    animateAlpha(sprite, 1.0f, 0.0f, duration, YGLAnimationCurve());
}

bool HVGLShowFor(YGLSprite* sprite, float fadeIn, float hold, float fadeOut)
{
    float total = fadeIn + hold + fadeOut;
    // Written as !(total > 0) so that a NaN is refused too. The parts are checked one by one
    // because a negative one can hide in a positive sum, as in -1 + 3 + 1.
    if (!(total > 0) || !std::isfinite(total) || fadeIn < 0 || hold < 0 || fadeOut < 0) {
        YLog("HVGLNotifier", sprite, kYLogLevelWarn, "show for %.3f + %.3f + %.3f seconds: nothing to show",
             double(fadeIn), double(hold), double(fadeOut));
        // Nothing to show still leaves a defined state: alpha 0 with no duration, and hidden.
        if (YGLRenderManager* manager = sprite->renderManager())
            manager->animateProperty(sprite, nullptr, YNumber::numberWithFloat(0).get(), YGLSprite::kAlphaKey,
                                     false, 0, 0, true);
        sprite->setVisible(false);
        return false;
    }
    sprite->setVisible(true);
    // The whole show is one animation over the total time; the curve alone marks where the hold
    // begins and ends.
    animateAlpha(sprite, 1.0f, 0.0f, total, HVGLShowCurve(fadeIn, hold, fadeOut));
    return true;
}

YGLAnimationCurve HVGLShowCurve(float fadeIn, float hold, float fadeOut)
{
    float total = fadeIn + hold + fadeOut;
    // The marks are running times, not lengths: 1 + 2 + 1 seconds give 16383 and 49151. Called
    // directly, this needs a positive total, since only HVGLShowFor() checks it.
    return YGLAnimationCurve::makeInHoldOut(share(fadeIn, total), share(fadeIn + hold, total));
}

void HVGLHideWhenFaded(YGLSprite* sprite)
{
    // While alpha is still animated a 0 may be just the start of a fade in, and hiding then would
    // cut it off.
    if (sprite->hasActiveTransactionForKey(YGLSprite::kAlphaKey)) return;
    // An exact comparison is enough, because the fades end on exactly 0. The flag is applied
    // directly, without a submitted change.
    if (sprite->appliedAlpha() == 0) sprite->applyVisible(false);
}
