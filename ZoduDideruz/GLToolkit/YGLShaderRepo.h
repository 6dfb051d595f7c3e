#pragma once
// The effects of one render manager by integer key, and their define variants by effect key.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLEffect;
class YGLEffectKey;

class YGLShaderRepo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The key of the plain texture effect.
    static constexpr int32_t kTextureEffect = 3;

    YGLShaderRepo();
    void* cast(YClassName name) const override;

    // Stores the effect under its key, replacing one of an equal key.
    void addEffect(YGLEffect* effect);
    YSmartPtr<YGLEffect> effectForKey(int32_t key) const;
    // A stored variant; else, for a key with defines, the base effect's variant, made and stored.
    virtual YSmartPtr<YGLEffect> effectForEffectKey(YGLEffectKey* key);
    YSmartPtr<YGLEffect> effectForObjectKey(const YObject* key) const;
    void removeAllEffects();
    int64_t count() const { return effects_->count(); }

private:
    YSmartPtr<YMutableDictionary> effects_;
};
