/*
 * Gives the bound-call templates one shared class name, with YSelector's cast as fallback.
 */
#include "RizuDuvadudova/YSelectorMethod.h"

const YClassName YSelectorWithTarget::kClassName = "YSelectorWithTarget";

void* YSelectorWithTarget::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSelector::cast(name);
}
