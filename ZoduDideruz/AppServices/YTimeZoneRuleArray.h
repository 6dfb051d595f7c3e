#pragma once
// The rules of one zone, in table order.

#include "RizuDuvadudova/YMutableArray.h"
#include "ZoduDideruz/AppServices/YTimeZoneRule.h"

class YTimeZoneRuleArray : public YMutableArray {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The first rule with start <= ticks <= end, or null.
    YSmartPtr<YTimeZoneRule> ruleForTicks(uint64_t ticks) const;
    // Seconds since 1970 (UTC); times before year 1 find no rule.
    YSmartPtr<YTimeZoneRule> ruleForUnixTime(int64_t seconds) const;
    // The rule of the current time in whole seconds.
    YSmartPtr<YTimeZoneRule> currentRule() const;

    static uint64_t ticksOfUnixTime(int64_t seconds);
};
