#include "RizuDuvadudova/YSetEnumerator.h"

const YClassName YSetEnumerator::kClassName = "YSetEnumerator";

YSetEnumerator::YSetEnumerator(const YSet* set) : set_(const_cast<YSet*>(set)) {}

YSmartPtr<YObject> YSetEnumerator::nextObject()
{
    if (!set_) return nullptr;
    return set_->table().nextMember(cursor_);
}

void* YSetEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}
