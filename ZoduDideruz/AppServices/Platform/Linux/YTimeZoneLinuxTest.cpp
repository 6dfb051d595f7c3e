// The system's time zone as a Windows record, with the zone named by TZ.

#include "ZoduDideruz/AppServices/Platform/Linux/YTimeZoneLinux.h"

#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YSystemTimeZoneName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

using appservices::test::str;
using appservices::test::utf8;

// Sets TZ for one test and puts back what was there.
class TZVariable {
public:
    // The environment belongs to the whole process, so the change is visible to all code until the
    // destructor runs.
    explicit TZVariable(const char* value)
    {
        // Copied before setenv, which may overwrite or free the text getenv points to.
        if (const char* old = std::getenv("TZ")) old_ = old;
        if (value) setenv("TZ", value, 1);
        else unsetenv("TZ");
    }
    ~TZVariable()
    {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
    }

private:
    // No value means TZ was not set, which differs from set but empty: the destructor then unsets
    // it again.
    std::optional<std::string> old_;
};

// An all-zero date is how a Windows record says that the zone has no change to or from daylight
// time.
bool isZero(const YSystemTime& date)
{
    const YSystemTime zero = {};
    return std::memcmp(&date, &zero, sizeof(zero)) == 0;
}

TEST(YTimeZoneLinux, LosAngelesIn2024)
{
    // 2024-07-01 00:00 UTC.
    YSmartPtr<YTimeZoneLinux> zone =
        YMake<YTimeZoneLinux>(str("America/Los_Angeles").get(), 1719792000);
    EXPECT_EQ(utf8(zone->name().get()), "America/Los_Angeles");
    EXPECT_EQ(utf8(zone->displayName().get()), "(UTC-08:00) Pacific Time (US & Canada)");
    // Minutes to add to local time to get UTC: UTC-8 gives 8 * 60 = 480.
    EXPECT_EQ(zone->bias(), 480);
    YTimeZoneRecord record;
    zone->getTimeZoneInformation(&record);
    EXPECT_EQ(record.Bias, 480);
    EXPECT_STREQ(record.StandardName, "Pacific Standard Time");
    // In this form day counts weeks, not dates: month 11, dayOfWeek 0, day 1 is the first Sunday
    // of November.
    EXPECT_EQ(record.StandardDate.month, 11);
    EXPECT_EQ(record.StandardDate.dayOfWeek, 0);
    EXPECT_EQ(record.StandardDate.day, 1);
    EXPECT_EQ(record.StandardDate.hour, 2);
    EXPECT_EQ(record.StandardBias, 0);
    EXPECT_STREQ(record.DaylightName, "Pacific Daylight Time");
    EXPECT_EQ(record.DaylightDate.month, 3);
    EXPECT_EQ(record.DaylightDate.dayOfWeek, 0);
    EXPECT_EQ(record.DaylightDate.day, 2);
    EXPECT_EQ(record.DaylightDate.hour, 2);
    // Added to Bias during daylight time: 480 - 60 = 420, which is UTC-7.
    EXPECT_EQ(record.DaylightBias, -60);

    // In 2005 the earlier rule: last Sunday of October, first Sunday of April.
    YMake<YTimeZoneLinux>(str("America/Los_Angeles").get(), 1120000000)
        ->getTimeZoneInformation(&record);
    EXPECT_EQ(record.StandardDate.month, 10);
    // 5 stands for the last such weekday of the month, even when there are only four.
    EXPECT_EQ(record.StandardDate.day, 5);
    EXPECT_EQ(record.DaylightDate.month, 4);
    EXPECT_EQ(record.DaylightDate.day, 1);
}

TEST(YTimeZoneLinux, TheRegisteredZoneReadsTZ)
{
    {
        TZVariable tz("America/Los_Angeles");
        YSmartPtr<YTimeZone> zone = YTimeZone::timeZone();
        // Shows that the factory hands out the Linux class, not just some YTimeZone.
        ASSERT_TRUE(YCast<YTimeZoneLinux>(zone));
        EXPECT_EQ(utf8(zone->name().get()), "America/Los_Angeles");
        YTimeZoneRecord record;
        zone->getTimeZoneInformation(&record);
        EXPECT_EQ(record.Bias, 480);
        EXPECT_EQ(record.DaylightBias, -60);
        EXPECT_EQ(record.DaylightDate.month, 3);
    }
    {
        TZVariable tz(":/usr/share/zoneinfo/Asia/Kolkata");
        // The zone must follow the new TZ within the same process, so timeZone() may not hand back
        // the object made for Los Angeles.
        YSmartPtr<YTimeZone> zone = YTimeZone::timeZone();
        EXPECT_EQ(utf8(zone->name().get()), "Asia/Kolkata");
        YTimeZoneRecord record;
        zone->getTimeZoneInformation(&record);
        // East of Greenwich the sign turns negative: UTC+5:30 is -(5 * 60 + 30).
        EXPECT_EQ(record.Bias, -330);
        EXPECT_STREQ(record.StandardName, "India Standard Time");
        EXPECT_TRUE(isZero(record.StandardDate) && isZero(record.DaylightDate));
        EXPECT_EQ(record.DaylightBias, 0);
    }
    // Names without a Windows zone give the row-less record under their own name.
    for (const char* unknown : {"No/Such_Zone", "<+03>-3"}) {
        TZVariable tz(unknown);
        YSmartPtr<YTimeZone> zone = YTimeZone::timeZone();
        EXPECT_EQ(utf8(zone->name().get()), unknown);
        EXPECT_EQ(utf8(zone->displayName().get()), "Client Local Time");
        YTimeZoneRecord record;
        zone->getTimeZoneInformation(&record);
        // <+03>-3 is a valid POSIX rule three hours east of UTC, but its offset is not parsed, so
        // Bias is 0 for both names.
        EXPECT_EQ(record.Bias, 0);
        EXPECT_STREQ(record.StandardName, "Client Local Time");
        EXPECT_STREQ(record.DaylightName, "Client Local Time");
        EXPECT_TRUE(isZero(record.DaylightDate));
    }
    // A system without a zone name: the row-less record.
    YSmartPtr<YTimeZoneLinux> unnamed = YMake<YTimeZoneLinux>(YString::string().get(), 1719792000);
    EXPECT_EQ(utf8(unnamed->name().get()), "");
    EXPECT_EQ(unnamed->bias(), 0);
    EXPECT_EQ(utf8(unnamed->standardName().get()), "Client Local Time");

    // An empty TZ counts as unset: the machine's own zone.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        // TZVariable sets an empty TZ for the first value and removes the variable for the null
        // one.
        TZVariable tz(value);
        // The expected name is worked out on the spot, as it depends on the machine running the
        // test.
        EXPECT_EQ(utf8(YTimeZone::timeZone()->name().get()), YSystemTimeZoneName(std::nullopt));
    }
}

} // namespace
