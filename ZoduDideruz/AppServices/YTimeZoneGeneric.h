#pragma once
// The zone of a platform without time-zone support: UTC under the name "Client Time Zone", with
// every other name "Client Local Time" and a bias the caller may set.

#include "ZoduDideruz/AppServices/YTimeZone.h"
#include "ZoduDideruz/AppServices/YTimeZoneInformation.h"

class YTimeZoneGeneric : public YTimeZone {
    Y_DECLARE_CLASS_NAME()
public:
    YTimeZoneGeneric();
    void* cast(YClassName name) const override;

    void getTimeZoneInformation(YTimeZoneRecord* record) override;
    YSmartPtr<YString> name() override;
    YSmartPtr<YString> displayName() override;
    YSmartPtr<YString> standardName() override;
    YSmartPtr<YString> daylightName() override;
    int32_t bias() override;
    void setBias(int32_t minutes) { bias_ = minutes; }

private:
    YSmartPtr<YTimeZoneInformation> information_;
    int32_t bias_;
};
