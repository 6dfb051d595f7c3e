#pragma once
// A bound call with everything bound: what threads, timers, executors and run loops accept.

#include "RizuDuvadudova/YSelectorBase.h"

class YSelector : public YSelectorBase {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Makes the call on the calling thread.
    virtual void perform() const = 0;

protected:
    YSelector() = default;
};
