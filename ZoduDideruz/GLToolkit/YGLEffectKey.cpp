/*
 * Compares and hashes an effect key by its number and its defines, with a null table and an empty
 * one counting as the same.
 */
#include "ZoduDideruz/GLToolkit/YGLEffectKey.h"

const YClassName YGLEffectKey::kClassName = "YGLEffectKey";

YSmartPtr<YGLEffectKey> YGLEffectKey::create(int32_t key, YDictionary* defines)
{
    YSmartPtr<YGLEffectKey> effectKey(new YGLEffectKey());
    effectKey->key_ = key;
    effectKey->defines_ = defines;
    return effectKey;
}

void* YGLEffectKey::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YGLEffectKey::isEqual(const YObject* other) const
{
    const YGLEffectKey* key = YCastPtr<YGLEffectKey>(other);
    if (!key || key->key_ != key_) return false;
    // Unless both tables have entries, the keys match only if neither has; below this line
    // defines_ is non-null on both sides.
    if (!hasDefines() || !key->hasDefines()) return hasDefines() == key->hasDefines();
    return defines_->isEqual(key->defines_.get());
}

uint64_t YGLEffectKey::hash() const
{
    // Key 4 without defines hashes to 4.
    uint64_t base = uint64_t(int64_t(key_));
    if (!hasDefines()) return base;
    return base * 31 + defines_->hash() + 22103;
}
