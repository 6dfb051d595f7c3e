/*
 * Presents a time zone in the Windows form by way of one lookup made at construction. Both
 * constructors end in lookUp, which fills the three members that the getters later read without
 * refreshing them. The class factory makes the object through the function given in registerClass.
 */
#include "ZoduDideruz/AppServices/Platform/Linux/YTimeZoneLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YSystemTimeZoneName.h"

#include <cmath>
#include <cstdlib>

const YClassName YTimeZoneLinux::kClassName = "YTimeZoneLinux";

namespace {

YObject* createYTimeZoneLinux()
{
    return new YTimeZoneLinux();
}

} // namespace

YTimeZoneLinux::YTimeZoneLinux()
{
    const char* tz = std::getenv("TZ");
    std::string name = YSystemTimeZoneName(tz ? std::optional<std::string>(tz) : std::nullopt);
    YSmartPtr<YString> zoneName = YString::stringWithBytes(name.data(), name.size(), kYStringEncodingUTF8);
    // floor rounds down where a plain cast would round toward zero, which matters before 1970:
    // -0.5 gives -1, not 0.
    lookUp(zoneName ? zoneName.get() : YString::string().get(), int64_t(std::floor(YCurrentTime())));
}

YTimeZoneLinux::YTimeZoneLinux(const YString* zoneName, int64_t unixSeconds)
{
    lookUp(zoneName ? zoneName : YString::string().get(), unixSeconds);
}

// The information must be set before the rule, which is taken from its rule list. The name is kept
// as asked, even when it maps to no Windows zone.
void YTimeZoneLinux::lookUp(const YString* zoneName, int64_t unixSeconds)
{
    systemZoneName_ = YCast<YString>(zoneName->copy());
    information_ = YTimeZoneInformation::informationForZone(windowsZoneForZoneName(zoneName).get());
    currentRule_ = information_->rules()->ruleForUnixTime(unixSeconds);
}

void* YTimeZoneLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YTimeZone::cast(name);
}

void YTimeZoneLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YTimeZone::kClassName, &createYTimeZoneLinux, 1);
}

void YTimeZoneLinux::getTimeZoneInformation(YTimeZoneRecord* record)
{
    // The rule is the one picked at construction, so a long-lived object does not move on to a
    // later year's rule.
    if (record) information_->fillRecord(record, currentRule_.get());
}

YSmartPtr<YString> YTimeZoneLinux::name() { return systemZoneName_; }
YSmartPtr<YString> YTimeZoneLinux::displayName() { return information_->displayName(); }
YSmartPtr<YString> YTimeZoneLinux::standardName() { return information_->standardName(); }
YSmartPtr<YString> YTimeZoneLinux::daylightName() { return information_->daylightName(); }
int32_t YTimeZoneLinux::bias() { return information_->bias(); }
