/*
 * Stores the immutable period, delta and transition dates of one daylight-saving rule.
 */
#include "ZoduDideruz/AppServices/YTimeZoneRule.h"

const YClassName YTimeZoneRule::kClassName = "YTimeZoneRule";

// The table structure lists endTicks before startTicks, while the constructor takes the start
// first; both are uint64_t, so a swap would compile.
YTimeZoneRule::YTimeZoneRule(const YTimeZoneTableRule& rule)
    : YTimeZoneRule(rule.startTicks, rule.endTicks, rule.daylightDelta, rule.standardDate, rule.daylightDate)
{
}

YTimeZoneRule::YTimeZoneRule(uint64_t startTicks, uint64_t endTicks, int32_t daylightDelta,
                             const YSystemTime& standardDate, const YSystemTime& daylightDate)
    : startTicks_(startTicks), endTicks_(endTicks), daylightDelta_(daylightDelta), standardDate_(standardDate),
      daylightDate_(daylightDate)
{
}

void* YTimeZoneRule::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
