/*
 * Setters box a value and submit it through the render manager; setValueForProperty later unboxes
 * it into the fields or hands it to the back end's virtual methods. Getters ask the manager for a
 * submitted value first and fall back to the applied field, so a caller reads back what it has
 * just set. The boxed type a setter makes must match the type that setValueForProperty and the
 * getter cast to.
 */
#include "ZoduDideruz/GLToolkit/YGLVideoSprite.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YGLVideoSprite::kClassName = "YGLVideoSprite";

YSmartPtr<YGLVideoSprite> YGLVideoSprite::create(YGLRenderManager* manager, YGLContext* context)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    const int64_t kinds = factory->implementationCount(true, kClassName);
    for (int64_t i = 0; i < kinds; ++i) {
        YSmartPtr<YGLVideoSprite> sprite = YCast<YGLVideoSprite>(factory->createInstance(true, kClassName, i).get());
        // A kind that is not a video sprite or refuses the context is dropped here, and the next
        // index is tried.
        if (!sprite || !sprite->acceptsContext(context)) continue;
        // Defaults are set only on the accepted sprite, before the caller sees it.
        sprite->setDefaultsFromRenderManager(manager);
        return sprite;
    }
    return nullptr;
}

void* YGLVideoSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLVideoSprite::setValueForProperty(YObject* value, int32_t key)
{
    // Null for a missing value or one of another type. The stored properties then return to 0, an
    // empty rectangle or false, while the effect key and the sample are ignored; these cases still
    // answer true, so the base class never sees the keys.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kNumberKey:
        number_ = number ? number->intValue() : 0;
        return true;
    case kEffectForKeyKey:
        if (number) setEffectForKey(number->intValue());
        return true;
    case kVideoRectKey: {
        const YGLYIntRectValue* rect = YCastPtr<YGLYIntRectValue>(value);
        videoRect_ = rect ? rect->value() : YIntRect{};
        return true;
    }
    case kAlphaPlaneKey:
        alphaPlane_ = number && number->boolValue();
        return true;
    case kSampleKey:
        if (YMediaSample* sample = YCastPtr<YMediaSample>(value)) setSampleNonatomic(sample);
        return true;
    default:
        return YGLSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLVideoSprite::valueForProperty(int32_t key) const
{
    switch (key) {
    case kNumberKey:
        return YNumber::numberWithInt(number_);
    case kVideoRectKey:
        return YGLYIntRectValue::create(videoRect_);
    case kAlphaPlaneKey:
        return YNumber::numberWithBool(alphaPlane_);
    // The effect key and the sample land here too, since neither is kept in a field.
    default:
        return YGLSprite::valueForProperty(key);
    }
}

YResult YGLVideoSprite::setAlphaPlaneNonatomic(const void*, YIntSize, YGLTextureFormat, int64_t, bool)
{
    // Default for kinds without a separate alpha plane: the arguments are ignored and nothing is
    // stored.
    return kYResultNotImplemented;
}

YResult YGLVideoSprite::updateAlphaPlaneNonatomic(const void*, YIntRect, YGLTextureFormat, int64_t, bool)
{
    return kYResultNotImplemented;
}

int32_t YGLVideoSprite::number() const
{
    YGLRenderManager* manager = renderManager();
    // After setNumber(7) this can answer 7 while appliedNumber() still gives 0, because the field
    // changes only when the property is applied.
    YSmartPtr<YNumber> value = manager ? manager->propertyValue<YNumber>(this, kNumberKey) : nullptr;
    return value ? value->intValue() : number_;
}

void YGLVideoSprite::setNumber(int32_t number) { submitProperty(YNumber::numberWithInt(number).get(), kNumberKey); }

bool YGLVideoSprite::alphaPlane() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YNumber> value = manager ? manager->propertyValue<YNumber>(this, kAlphaPlaneKey) : nullptr;
    // The field is used when there is no manager or the manager has no value for this key.
    return value ? value->boolValue() : alphaPlane_;
}

void YGLVideoSprite::setAlphaPlane(bool alphaPlane)
{
    submitProperty(YNumber::numberWithBool(alphaPlane).get(), kAlphaPlaneKey);
}

YIntRect YGLVideoSprite::videoRect() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYIntRectValue> value = manager ? manager->propertyValue<YGLYIntRectValue>(this, kVideoRectKey) : nullptr;
    return value ? value->value() : videoRect_;
}

// Must be boxed as a YGLYIntRectValue: any other type would reset the rectangle to empty when
// applied.
void YGLVideoSprite::setVideoRect(YIntRect rect) { submitProperty(YGLYIntRectValue::create(rect).get(), kVideoRectKey); }

void YGLVideoSprite::setSample(YMediaSample* sample)
{
    YGLRenderManager* manager = renderManager();
    if (!manager) {
        // Without a manager there is no step to wait for, so the sample is applied at once on the
        // calling thread; null is skipped.
        if (sample) setSampleNonatomic(sample);
        return;
    }
    // A null sample is passed on as well, and the cast in setValueForProperty then leaves the
    // picture unchanged.
    manager->animateProperty(this, nullptr, sample, kSampleKey, false, 0, 0, true);
}
