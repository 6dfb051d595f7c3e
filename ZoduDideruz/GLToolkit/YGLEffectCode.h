#pragma once
// The source of an effect's program in the form a back end needs. The base carries an optional
// table of uniforms (for back ends that take them from the code).

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"

class YGLEffectCode : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual bool isComplete() const = 0;
    virtual bool isSupported() const { return true; }

    YDictionary* uniforms() const { return uniforms_.get(); }
    void setUniforms(YDictionary* uniforms) { uniforms_ = uniforms; }

protected:
    YGLEffectCode() = default;

private:
    YSmartPtr<YDictionary> uniforms_;
};
