/*
 * Maps between calendar fields and second counts through the C library's broken-down time, whose
 * months count from 0 and whose years count from 1900. The interval functions work from 2001 and
 * the library from 1970, so kYReferenceDateOffset is added or removed between them.
 */
#include "RizuDuvadudova/YDateComponents.h"

#include "RizuDuvadudova/YTime.h"

#include <cmath>

const char* const kYMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kYWeekdayAbbreviations[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

double YMakeTimeUTC(const struct tm* components)
{
    // timegm normalises the structure it is given, so it gets a copy and the caller's stays
    // unchanged.
    struct tm copy = *components;
    return static_cast<double>(timegm(&copy));
}

double YDateComponentsToTimeInterval(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                                     int32_t second, bool utc)
{
    struct tm components {};
    components.tm_mday = day;
    components.tm_mon = month - 1;
    components.tm_year = year - 1900;
    components.tm_hour = hour;
    components.tm_min = minute;
    components.tm_sec = second;
    // -1 lets timelocal decide whether daylight saving applies at that local time.
    components.tm_isdst = -1;
    time_t seconds = utc ? timegm(&components) : timelocal(&components);
    return static_cast<double>(seconds) - kYReferenceDateOffset;
}

YResult YTimeIntervalToDateComponents(bool utc, int32_t* day, int32_t* month, int32_t* year, int32_t* hour,
                                      int32_t* minute, double secondsSince2001, int32_t* second,
                                      int32_t* weekday)
{
    // floor is needed before 1970: -0.5 becomes -1, whereas a plain cast would give 0.
    double since1970 = std::floor(secondsSince2001 + kYReferenceDateOffset);
    // Beyond about 67 million years the year no longer fits the broken-down form.
    if (!(std::fabs(since1970) < 2e15)) return -1;
    // The negated comparison above also turns away NaN, whose conversion to an integer is
    // undefined.
    time_t instant = static_cast<time_t>(since1970);
    struct tm components {};
    if (!(utc ? gmtime_r(&instant, &components) : localtime_r(&instant, &components))) return -1;
    if (day) *day = components.tm_mday;
    if (month) *month = components.tm_mon + 1;
    if (year) *year = components.tm_year + 1900;
    if (hour) *hour = components.tm_hour;
    if (minute) *minute = components.tm_min;
    if (second) *second = components.tm_sec;
    if (weekday) *weekday = components.tm_wday;
    return 0;
}
