#pragma once
// The built-in time-zone tables, written by Tools/make_time_zone_tables.py into
// YTimeZoneTables.cpp: the Windows zones with their daylight-saving rules (ordered from UTC-12
// to UTC+14), the pairs that map IANA names to Windows keys (in the order of CLDR's windows-zones
// table, one pair per territory entry) and the groups of IANA names that denote one zone.

#include <cstddef>
#include <cstdint>

// The Windows SYSTEMTIME. With year 0 it names a recurring date: the day-th (1 to 5, 5 the last)
// dayOfWeek (0 Sunday) of the month, at the given local time.
struct YSystemTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// Ticks count 100 ns since 0001-01-01 00:00 UTC.
inline constexpr uint64_t kYTimeZoneOpenStartTicks = 0;
inline constexpr uint64_t kYTimeZoneOpenEndTicks = 3155377932000000000ULL;
inline constexpr uint64_t kYTimeZoneUnixEpochTicks = 621355968000000000ULL;

// One daylight-saving regime; the transition times are local times in force before each change.
struct YTimeZoneTableRule {
    uint64_t endTicks;
    uint64_t startTicks;
    int32_t daylightDelta; // minutes
    YSystemTime standardDate;
    YSystemTime daylightDate;
};

struct YTimeZoneTableRow {
    const char* key;
    int32_t bias; // minutes; UTC = local time + bias
    uint32_t supportsDaylight;
    const char* displayName;
    const char* standardName;
    const char* daylightName;
    const YTimeZoneTableRule* rules;
    uint32_t ruleCount;
};

struct YTimeZoneMappingPair {
    const char* key;
    const char* names; // IANA names separated by single blanks
};

extern const YTimeZoneTableRow kYTimeZoneRows[];
extern const size_t kYTimeZoneRowCount;
extern const YTimeZoneMappingPair kYTimeZoneMapping[];
extern const size_t kYTimeZoneMappingCount;
extern const char* const kYTimeZoneAliasGroups[];
extern const size_t kYTimeZoneAliasGroupCount;
