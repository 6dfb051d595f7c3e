#pragma once
// Root of every bound method: an object that remembers a target object and one of its methods.
//
// A bound method does not own its target: the target is stored unretained, and code that has to
// keep it alive until a deferred call has run brackets the call with retainTarget and
// releaseTarget. Argument-taking method objects (the templates built on this class) answer
// "YSelectorBase" at run time whatever their compile-time type.

#include "RizuDuvadudova/YObject.h"

class YSelectorBase : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // True when object is the bound target.
    virtual bool isTarget(const void* object) const;
    // Takes one reference on the target; releaseTarget drops it again. Fails (false, nothing
    // taken) when the target's count has already reached 0: it is being destroyed, and the
    // deferred call must be dropped instead of reviving it.
    virtual bool retainTarget() const;
    virtual void releaseTarget() const;

protected:
    YSelectorBase() = default;
};
