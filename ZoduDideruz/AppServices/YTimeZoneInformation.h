#pragma once
// What the zone table says about one Windows zone: bias, daylight-saving support, the three names
// and the rules. Without a table row: bias 0, no daylight saving, every name "Client Local Time",
// no rules.

#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YTimeZoneRecord.h"
#include "ZoduDideruz/AppServices/YTimeZoneRuleArray.h"

class YTimeZoneInformation : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The row-less information.
    YTimeZoneInformation();
    explicit YTimeZoneInformation(const YTimeZoneTableRow& row);
    void* cast(YClassName name) const override;

    // The row whose key equals the argument exactly, else the row-less information (also for a
    // null text); a null YString gives null.
    static YSmartPtr<YTimeZoneInformation> informationForZone(const char* key);
    static YSmartPtr<YTimeZoneInformation> informationForZone(const YString* key);

    int32_t bias() const { return bias_; }
    bool supportsDaylight() const { return supportsDaylight_; }
    const YSmartPtr<YString>& displayName() const { return displayName_; }
    const YSmartPtr<YString>& standardName() const { return standardName_; }
    const YSmartPtr<YString>& daylightName() const { return daylightName_; }
    const YSmartPtr<YTimeZoneRuleArray>& rules() const { return rules_; }

    // Clears the record and fills it; the dates and the daylight bias come from the rule only
    // when there is one and the zone supports daylight saving.
    void fillRecord(YTimeZoneRecord* record, const YTimeZoneRule* rule) const;

private:
    int32_t bias_ = 0;
    bool supportsDaylight_ = false;
    YSmartPtr<YString> displayName_;
    YSmartPtr<YString> standardName_;
    YSmartPtr<YString> daylightName_;
    YSmartPtr<YTimeZoneRuleArray> rules_;
};
