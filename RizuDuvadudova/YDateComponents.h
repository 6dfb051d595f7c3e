#pragma once
// Calendar conversion between instants and their components: day 1..31, month 1..12, full year,
// hour 0..23, minute 0..59, second 0..59, weekday 0..6 with 0 = Sunday. Instants are seconds
// since the reference date 2001-01-01 UTC unless said otherwise.

#include "RizuDuvadudova/YTypes.h"

#include <ctime>

// Month and weekday abbreviations of HTTP dates and descriptions ("Jan".."Dec", "Sun".."Sat").
extern const char* const kYMonthAbbreviations[12];
extern const char* const kYWeekdayAbbreviations[7];

// Seconds since 1970 of a broken-down time read as UTC; never touches the time-zone setting.
double YMakeTimeUTC(const struct tm* components);

// Seconds since 2001 of the components, read as UTC or as local time.
double YDateComponentsToTimeInterval(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                                     int32_t second, bool utc);

// Fills every output that is not null from the instant, rounded down to whole seconds (so half a
// second before 1970 is 23:59:59 of the last day of 1969), in UTC or local time. -1 (outputs untouched) for an instant the calendar cannot express.
YResult YTimeIntervalToDateComponents(bool utc, int32_t* day, int32_t* month, int32_t* year, int32_t* hour,
                                      int32_t* minute, double secondsSince2001, int32_t* second,
                                      int32_t* weekday);
