/*
 * Answers a cast to its own name and passes other names to YSelectorBase.
 */
#include "RizuDuvadudova/YSelector.h"

const YClassName YSelector::kClassName = "YSelector";

void* YSelector::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSelectorBase::cast(name);
}
