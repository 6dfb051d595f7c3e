#pragma once
// The system's time zone in the Windows form: its IANA name (TZ, /etc/localtime, /etc/timezone)
// mapped to a Windows key, that key's table row, and the rule in force when the object is made.

#include "ZoduDideruz/AppServices/YTimeZone.h"
#include "ZoduDideruz/AppServices/YTimeZoneInformation.h"

class YTimeZoneLinux : public YTimeZone {
    Y_DECLARE_CLASS_NAME()
public:
    // The system zone at the current time.
    YTimeZoneLinux();
    // The named zone at the given time (seconds since 1970).
    YTimeZoneLinux(const YString* zoneName, int64_t unixSeconds);
    void* cast(YClassName name) const override;
    static void registerClass();

    void getTimeZoneInformation(YTimeZoneRecord* record) override;
    YSmartPtr<YString> name() override;
    YSmartPtr<YString> displayName() override;
    YSmartPtr<YString> standardName() override;
    YSmartPtr<YString> daylightName() override;
    int32_t bias() override;

private:
    void lookUp(const YString* zoneName, int64_t unixSeconds);

    YSmartPtr<YTimeZoneInformation> information_;
    YSmartPtr<YTimeZoneRule> currentRule_;
    YSmartPtr<YString> systemZoneName_;
};
