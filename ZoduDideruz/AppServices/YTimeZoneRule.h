#pragma once
// One daylight-saving regime of a time zone: valid from startTicks to endTicks (both included),
// with the daylight delta and the two yearly transition dates.

#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/AppServices/YTimeZoneTables.h"

class YTimeZoneRule : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YTimeZoneRule(const YTimeZoneTableRule& rule);
    YTimeZoneRule(uint64_t startTicks, uint64_t endTicks, int32_t daylightDelta, const YSystemTime& standardDate,
                  const YSystemTime& daylightDate);
    void* cast(YClassName name) const override;

    uint64_t startTicks() const { return startTicks_; }
    uint64_t endTicks() const { return endTicks_; }
    int32_t daylightDelta() const { return daylightDelta_; }
    const YSystemTime& standardDate() const { return standardDate_; }
    const YSystemTime& daylightDate() const { return daylightDate_; }
    bool isValidAtTicks(uint64_t ticks) const { return startTicks_ <= ticks && ticks <= endTicks_; }

private:
    uint64_t startTicks_;
    uint64_t endTicks_;
    int32_t daylightDelta_;
    YSystemTime standardDate_;
    YSystemTime daylightDate_;
};
