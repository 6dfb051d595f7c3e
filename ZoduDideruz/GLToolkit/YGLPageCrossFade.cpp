/*
 * Runs a fade in two halves, both driven by the sprite's own alpha. Starting one stores the target
 * page and animates the alpha from 0 to 1; the end of that transaction tells the observers the
 * page and animates back to 0, and the end of the second hides the object. The duration field
 * doubles as the flag for a fade that has yet to cover the view. Drawing ignores the tree's
 * projection and fills the view with one flat, premultiplied colour.
 */
#include "ZoduDideruz/GLToolkit/YGLPageCrossFade.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSpriteModelDrawing.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLPageCrossFade::kClassName = "YGLPageCrossFade";

YSmartPtr<YGLPageCrossFade> YGLPageCrossFade::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPageCrossFade> fade = YMake<YGLPageCrossFade>();
    fade->setDefaultsFromRenderManager(manager);
    return fade;
}

// Undoes the registration made in setDefaultsFromRenderManager, so that no callback is left
// pointing at a destroyed object.
YGLPageCrossFade::~YGLPageCrossFade() { transactionFinished.removeTarget(this); }

void* YGLPageCrossFade::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void YGLPageCrossFade::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLSprite::setDefaultsFromRenderManager(manager);
    setEffectByKey(kFlatEffect);
    cullable = false;
    transactionFinished.addSynchronous(this, &YGLPageCrossFade::animationEnded);
}

bool YGLPageCrossFade::setValueForProperty(YObject* value, int32_t key)
{
    // A value that is not a number gives null here, which puts the duration or the page back to
    // -1.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kDurationKey:
        duration_ = number ? number->floatValue() : -1.0f;
        return true;
    case kTargetPageKey:
        targetPage_ = number ? number->longLongValue() : -1;
        return true;
    case kColorKey:
        color_ = YCastPtr<YColor>(value);
        return true;
    default:
        return YGLSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLPageCrossFade::valueForProperty(int32_t key) const
{
    switch (key) {
    case kDurationKey: return YNumber::numberWithFloat(duration_);
    case kTargetPageKey: return YNumber::numberWithLongLong(targetPage_);
    case kColorKey: return color_;
    default: return YGLSprite::valueForProperty(key);
    }
}

// A colour still pending with the manager wins over the stored one, so a caller reads back what it
// has just set. Drawing uses the stored one.
YSmartPtr<YColor> YGLPageCrossFade::color() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YColor> pending = manager ? manager->pendingValueOf<YColor>(this, kColorKey) : nullptr;
    return pending ? pending : color_;
}

void YGLPageCrossFade::setColor(YColor* color) { submitProperty(color, kColorKey); }

int64_t YGLPageCrossFade::targetPage() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> number = manager ? manager->propertyValue<YNumber>(this, kTargetPageKey) : nullptr;
    return number ? number->longLongValue() : targetPage_;
}

void YGLPageCrossFade::start(int64_t page, float duration, float delay)
{
    // Submitted before the check for a running fade, so that a second start still redirects it: a
    // start for page 3 and then one for page 7 make one fade, aimed at 7.
    submitProperty(YNumber::numberWithLongLong(page).get(), kTargetPageKey);
    if (duration_ >= 0) return;
    stopAnimations(kAlphaKey, kStopInPlace);
    // Held at once, so that a second start before the next frame finds the fade running.
    duration_ = duration;
    submitProperty(YNumber::numberWithFloat(duration).get(), kDurationKey);
    animateOwnAlphaFrom(0, 1, duration, delay);
}

void YGLPageCrossFade::animationEnded(YGLObject*, int32_t key)
{
    if (key != kAlphaKey) return;
    // The alpha reached tells which half has ended. An alpha transaction that finishes in between,
    // say at 0.4, matches neither branch and changes nothing.
    float a = appliedAlpha();
    if (a == 1.0f) {
        pageObservers.call(targetPage());
        // Kept aside because the field is cleared next, while the fade out must last as long as
        // the fade in.
        float d = duration_;
        duration_ = -1.0f;
        submitProperty(YNumber::numberWithFloat(-1.0f).get(), kDurationKey);
        animateOwnAlphaFrom(1, 0, d, 0);
    } else if (a == 0.0f) {
        setVisible(false);
    }
}

void YGLPageCrossFade::render(YGLRenderInfo* info)
{
    YGLModel* model = appliedModel();
    YGLEffect* effect = appliedEffect();
    YGLRenderManager* manager = renderManager();
    if (!info || !manager || !model || !model->vertexBuffer() || !effect || !effect->program()) return;
    if (!effect->attach(manager->stateManager())) return;
    float a = appliedAlpha();
    float rgba[4] = {a, a, a, a};
    // Colour components are multiplied by the alpha: (1, 0.5, 0) at alpha 0.5 gives (0.5, 0.25, 0,
    // 0.5). The colour's own alpha, c[3], is not used.
    if (color_) {
        float c[4];
        color_->getComponents(c);
        for (int i = 0; i < 3; ++i)
            rgba[i] = c[i] * a;
    }
    // The whole view, whatever the tree's projection: the unit quad taken to -1..1.
    YGLMatrix4 mvp = YGLMatrix4::product(info->contextTransform, YGLMatrix4::makeScaleTranslate(2, 2, 1, -1, -1, 0));
    YGLProgram* program = effect->program();
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setColor(rgba);
    YGLDrawModelTriangles(effect, model);
    program->deactivate();
}
