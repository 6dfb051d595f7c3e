#pragma once
// The Windows TIME_ZONE_INFORMATION structure, field for field, with single-byte names: what the
// RDP client sends a server as the client's time zone.

#include "ZoduDideruz/AppServices/YTimeZoneTables.h"

#include <cstdint>

struct YTimeZoneRecord {
    int32_t Bias; // minutes; UTC = local time + Bias
    char StandardName[64]; // NUL-terminated ASCII, at most 63 characters
    YSystemTime StandardDate;
    int32_t StandardBias; // always 0
    char DaylightName[64];
    YSystemTime DaylightDate;
    int32_t DaylightBias;
};

static_assert(sizeof(YTimeZoneRecord) == 172, "the record has the Windows structure's layout");
