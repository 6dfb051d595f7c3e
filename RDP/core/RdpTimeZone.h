#pragma once
// The client time zone of the extended client info (172 bytes on the wire), from the platform's
// local zone, whose values the settings keep too. Log tag "TimeZone".

#include "RDP/portability/wStream.h"

struct rdpClientSettings;
struct rdpSystemTime;

inline constexpr uint32_t kRdpTimeZoneLength = 172;

// Writes the structure (the caller made room for 172 bytes) and fills settings->timeZoneInfo.
bool rdp_put_client_time_zone(wStream* s, rdpClientSettings* settings);
// The server side's reader; false when fewer than 172 bytes remain.
bool rdp_get_client_time_zone(wStream* s, rdpClientSettings* settings);
void rdp_put_system_time(wStream* s, const rdpSystemTime* time);
void rdp_get_system_time(wStream* s, rdpSystemTime* time);
