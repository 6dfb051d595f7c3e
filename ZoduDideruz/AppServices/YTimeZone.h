#pragma once
// The local time zone in the Windows form the RDP client sends: a bias, two names and the yearly
// transitions. The platform registers its implementation under "YTimeZone"; without one the
// generic zone reports UTC as "Client Local Time". Built-in tables map IANA names to Windows keys.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YTimeZoneRecord.h"

class YTimeZone : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new object each time, so the system zone and the rule in force are read now.
    static YSmartPtr<YTimeZone> timeZone();

    virtual void getTimeZoneInformation(YTimeZoneRecord* record) = 0;
    virtual YSmartPtr<YString> name() = 0;
    virtual YSmartPtr<YString> displayName() = 0;
    virtual YSmartPtr<YString> standardName() = 0;
    virtual YSmartPtr<YString> daylightName() = 0;
    virtual int32_t bias() = 0;

    // The Windows key of an IANA name, directly or through its alias group; "" when none.
    static YSmartPtr<YString> windowsZoneForZoneName(const YString* name);
    // The IANA list of the first mapping pair of the key; "" when none.
    static YSmartPtr<YString> zoneNamesOfWindowsZone(const YString* key);
    static uint64_t windowsZoneMappingCount();
    // The first alias group holding the name, or an array of the name alone.
    static YSmartPtr<YArray> aliasGroupOfZoneName(const YString* name);

protected:
    YTimeZone() = default;
};
