/*
 * Holds plain effects and define variants in one dictionary, told apart by key type: a YNumber for
 * a plain effect, a YGLEffectKey for a variant. Variants are built from the plain effects on first
 * request, so the base has to be added before its variant is asked for.
 */
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLEffectKey.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLShaderRepo::kClassName = "YGLShaderRepo";

YGLShaderRepo::YGLShaderRepo() : effects_(YMutableDictionary::dictionary()) {}

void* YGLShaderRepo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLShaderRepo::addEffect(YGLEffect* effect)
{
    if (effect) effects_->setObjectForKey(effect, YNumber::numberWithInt(effect->key()).get());
}

YSmartPtr<YGLEffect> YGLShaderRepo::effectForKey(int32_t key) const
{
    return effects_->objectForKeyAs<YGLEffect>(YNumber::numberWithInt(key).get());
}

YSmartPtr<YGLEffect> YGLShaderRepo::effectForEffectKey(YGLEffectKey* key)
{
    if (!key) return nullptr;
    if (YSmartPtr<YGLEffect> stored = effects_->objectForKeyAs<YGLEffect>(key)) return stored;
    // A key without defines gets no fallback to the plain effect, even if one is stored under its
    // integer.
    if (!key->defines()) return nullptr;
    YSmartPtr<YGLEffect> base = effectForKey(key->key());
    if (!base) return nullptr;
    YSmartPtr<YGLEffect> variant = base->effectWithDefines(key->defines());
    effects_->setObjectForKey(variant.get(), key);
    return variant;
}

YSmartPtr<YGLEffect> YGLShaderRepo::effectForObjectKey(const YObject* key) const
{
    // A bare lookup with either kind of key; it builds nothing.
    return effects_->objectForKeyAs<YGLEffect>(key);
}

void YGLShaderRepo::removeAllEffects() { effects_->removeAllObjects(); }
