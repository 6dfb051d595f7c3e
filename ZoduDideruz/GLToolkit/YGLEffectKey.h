#pragma once
// An effect key with preprocessor defines: the key of an effect variant in the shader
// repository. A missing and an empty table are the same table, whichever key is asked.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLEffectKey : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLEffectKey> create(int32_t key, YDictionary* defines);
    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;

    int32_t key() const { return key_; }
    YDictionary* defines() const { return defines_.get(); }

private:
    YGLEffectKey() = default;
    bool hasDefines() const { return defines_ && defines_->count() > 0; }

    int32_t key_ = 0;
    YSmartPtr<YDictionary> defines_;
};
