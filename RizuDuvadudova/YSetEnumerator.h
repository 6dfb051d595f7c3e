#pragma once
// Enumerates the members of a set in table order; keeps the set alive.

#include "RizuDuvadudova/YEnumerator.h"
#include "RizuDuvadudova/YSet.h"

class YSetEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YSetEnumerator(const YSet* set);

    YSmartPtr<YObject> nextObject() override;
    void* cast(YClassName name) const override;

private:
    YSmartPtr<YSet> set_;
    YSet::Table::Cursor cursor_;
};
