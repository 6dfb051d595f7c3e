/*
 * Supplies the defaults for a bound method that reports no target.
 */
#include "RizuDuvadudova/YSelectorBase.h"

const YClassName YSelectorBase::kClassName = "YSelectorBase";

void* YSelectorBase::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YSelectorBase::isTarget(const void*) const { return false; }
// True without taking anything, matched by the empty releaseTarget; override both together.
bool YSelectorBase::retainTarget() const { return true; }
void YSelectorBase::releaseTarget() const {}
