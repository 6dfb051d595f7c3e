/*
 * Finds the rule in force at a moment by converting Unix seconds to ticks and scanning the array
 * in order, so that the first match wins if periods overlap.
 */
#include "ZoduDideruz/AppServices/YTimeZoneRuleArray.h"

#include "RizuDuvadudova/YTime.h"

#include <cmath>

const YClassName YTimeZoneRuleArray::kClassName = "YTimeZoneRuleArray";

void* YTimeZoneRuleArray::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMutableArray::cast(name);
}

uint64_t YTimeZoneRuleArray::ticksOfUnixTime(int64_t seconds)
{
    constexpr int64_t kEarliest = -int64_t(kYTimeZoneUnixEpochTicks / 10000000);
    constexpr int64_t kLatest = int64_t((UINT64_MAX - kYTimeZoneUnixEpochTicks) / 10000000);
    if (seconds < kEarliest) return 0;
    if (seconds > kLatest) return UINT64_MAX;
    // For example, 1000000000 seconds become 621355968000000000 + 10000000000000000 =
    // 631355968000000000 ticks.
    return uint64_t(int64_t(kYTimeZoneUnixEpochTicks) + seconds * 10000000);
}

YSmartPtr<YTimeZoneRule> YTimeZoneRuleArray::ruleForTicks(uint64_t ticks) const
{
    for (uint64_t i = 0; i < count(); ++i) {
        // An entry that is not a rule is skipped.
        YTimeZoneRule* rule = YCastPtr<YTimeZoneRule>(objectAtIndex(i));
        if (rule && rule->isValidAtTicks(ticks)) return YSmartPtr<YTimeZoneRule>(rule);
    }
    return nullptr;
}

YSmartPtr<YTimeZoneRule> YTimeZoneRuleArray::ruleForUnixTime(int64_t seconds) const
{
    return ruleForTicks(ticksOfUnixTime(seconds));
}

YSmartPtr<YTimeZoneRule> YTimeZoneRuleArray::currentRule() const
{
    // floor rounds towards the earlier second, also for negative times, where a plain conversion
    // would round up.
    return ruleForUnixTime(int64_t(std::floor(YCurrentTime())));
}
