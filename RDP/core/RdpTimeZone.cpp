/*
 * Carries the client's time zone between the platform's record, the settings and the wire. Writing
 * asks the platform for the local zone, stores it in settings->timeZoneInfo and puts the same
 * values into the stream; reading fills that structure from the stream. Both directions walk the
 * fields in one order, the bias, then name, date and bias for standard time and again for daylight
 * time, so a change to one side needs the same change to the other.
 */
#include "RDP/core/RdpTimeZone.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpUnicode.h"
#include "RDP/portability/WinConversion.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/AppServices/YTimeZone.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kNameUnits = 32;

// Cut to 31 characters (whole UTF-8 sequences) and terminated.
void keepName(char* out, const char* name)
{
    std::memset(out, 0, 64);
    uint32_t characters = 0;
    size_t i = 0;
    while (name[i] && characters < 31) {
        size_t next = i + 1;
        while ((uint8_t(name[next]) & 0xC0) == 0x80) ++next;
        // The bytes copied so far must stay below 64, so that the last byte keeps the zero memset
        // put there.
        if (next >= 64) break;
        std::memcpy(out + i, name + i, next - i);
        i = next;
        ++characters;
    }
}

void putName(wStream* s, const char* name)
{
    std::vector<uint16_t> units = rdp_utf16_of(name);
    // At most 31 units are kept so that the field ends in a zero unit: a name of 40 units is cut
    // to 31 and followed by 2 zero bytes.
    if (units.size() >= kNameUnits) units.resize(kNameUnits - 1);
    for (uint16_t unit : units)
        ws_put_u16(s, unit);
    ws_put_zeros(s, (kNameUnits - units.size()) * 2);
}

void getName(wStream* s, char* out)
{
    // The extra unit stays zero, so the conversion with length -1 finds an end even when the peer
    // filled all 32 units.
    WCHAR units[kNameUnits + 1] = {};
    for (uint32_t i = 0; i < kNameUnits; ++i)
        units[i] = ws_get_u16(s);
    std::memset(out, 0, 64);
    char* text = nullptr;
    if (ConvertFromUnicode(CP_UTF8, 0, units, -1, &text, 0, nullptr, nullptr) > 0 && text)
        std::strncpy(out, text, 31);
    std::free(text);
}

rdpSystemTime systemTimeOf(const YSystemTime& t)
{
    return {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

} // namespace

void rdp_put_system_time(wStream* s, const rdpSystemTime* t)
{
    for (uint16_t v : {t->year, t->month, t->dayOfWeek, t->day, t->hour, t->minute, t->second, t->milliseconds})
        ws_put_u16(s, v);
}

void rdp_get_system_time(wStream* s, rdpSystemTime* t)
{
    for (uint16_t* v : {&t->year, &t->month, &t->dayOfWeek, &t->day, &t->hour, &t->minute, &t->second,
                        &t->milliseconds})
        *v = ws_get_u16(s);
}

bool rdp_put_client_time_zone(wStream* s, rdpClientSettings* settings)
{
    // Stays all zero when the platform gives no zone; bias 0 and empty names are then sent.
    YTimeZoneRecord record{};
    YSmartPtr<YTimeZone> zone = YTimeZone::timeZone();
    if (zone) zone->getTimeZoneInformation(&record);
    record.StandardName[sizeof record.StandardName - 1] = 0;
    record.DaylightName[sizeof record.DaylightName - 1] = 0;
    YLog("TimeZone", nullptr, kYLogLevelInfo, "TimeZone detected : %s", record.StandardName);

    rdpTimeZoneInfo* info = settings->timeZoneInfo;
    // A negative bias goes out in two's complement: -60 becomes 0xFFFFFFC4.
    info->bias = uint32_t(record.Bias);
    keepName(info->standardName, record.StandardName);
    info->standardDate = systemTimeOf(record.StandardDate);
    info->standardBias = uint32_t(record.StandardBias);
    keepName(info->daylightName, record.DaylightName);
    info->daylightDate = systemTimeOf(record.DaylightDate);
    info->daylightBias = uint32_t(record.DaylightBias);

    ws_put_u32(s, info->bias);
    putName(s, record.StandardName);
    rdp_put_system_time(s, &info->standardDate);
    ws_put_u32(s, info->standardBias);
    putName(s, record.DaylightName);
    rdp_put_system_time(s, &info->daylightDate);
    ws_put_u32(s, info->daylightBias);
    return true;
}

bool rdp_get_client_time_zone(wStream* s, rdpClientSettings* settings)
{
    // This one check covers the reads below: 4 + 64 + 16 + 4 + 64 + 16 + 4 = 172 bytes.
    if (!ws_has(s, kRdpTimeZoneLength)) return false;
    rdpTimeZoneInfo* info = settings->timeZoneInfo;
    info->bias = ws_get_u32(s);
    getName(s, info->standardName);
    rdp_get_system_time(s, &info->standardDate);
    info->standardBias = ws_get_u32(s);
    getName(s, info->daylightName);
    rdp_get_system_time(s, &info->daylightDate);
    info->daylightBias = ws_get_u32(s);
    return true;
}
