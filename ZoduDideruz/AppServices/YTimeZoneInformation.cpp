/*
 * Turns one row of the built-in zone table into an object and writes that object into the Windows
 * record. informationForZone finds the row, the constructor copies its values and wraps each table
 * rule, and fillRecord combines them with one rule the caller has chosen, usually from rules().
 */
#include "ZoduDideruz/AppServices/YTimeZoneInformation.h"

#include <cstring>

const YClassName YTimeZoneInformation::kClassName = "YTimeZoneInformation";

namespace {

const char* const kClientLocalTime = "Client Local Time";

// At most 63 characters and the NUL; a character outside ASCII becomes one "?".
void copyASCII(char (&target)[64], const YString* text)
{
    const char* source = text ? text->UTF8String() : nullptr;
    size_t length = 0;
    // The limit of 63 leaves room for the NUL, and a null text gives an empty name.
    for (; source && *source && length < sizeof(target) - 1; ++source) {
        unsigned char byte = static_cast<unsigned char>(*source);
        if (byte >= 0x80 && byte < 0xc0) continue; // the rest of a UTF-8 sequence
        target[length++] = byte < 0x80 ? char(byte) : '?';
    }
    target[length] = '\0';
}

} // namespace

// The other two names are initialized from displayName_, so it must stay declared before them.
YTimeZoneInformation::YTimeZoneInformation()
    : displayName_(YString::stringWithUTF8String(kClientLocalTime)), standardName_(displayName_),
      daylightName_(displayName_), rules_(YMake<YTimeZoneRuleArray>())
{
}

YTimeZoneInformation::YTimeZoneInformation(const YTimeZoneTableRow& row)
    : bias_(row.bias), supportsDaylight_(row.supportsDaylight != 0),
      displayName_(YString::stringWithUTF8String(row.displayName)),
      standardName_(YString::stringWithUTF8String(row.standardName)),
      daylightName_(YString::stringWithUTF8String(row.daylightName)), rules_(YMake<YTimeZoneRuleArray>())
{
    for (uint32_t i = 0; i < row.ruleCount; ++i) rules_->addObject(YMake<YTimeZoneRule>(row.rules[i]).get());
}

void* YTimeZoneInformation::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YTimeZoneInformation> YTimeZoneInformation::informationForZone(const char* key)
{
    if (key)
        for (size_t i = 0; i < kYTimeZoneRowCount; ++i)
            if (std::strcmp(kYTimeZoneRows[i].key, key) == 0) return YMake<YTimeZoneInformation>(kYTimeZoneRows[i]);
    // An unknown key gets usable default information, so callers of this overload need no null
    // check.
    return YMake<YTimeZoneInformation>();
}

YSmartPtr<YTimeZoneInformation> YTimeZoneInformation::informationForZone(const YString* key)
{
    return key ? informationForZone(key->UTF8String()) : nullptr;
}

void YTimeZoneInformation::fillRecord(YTimeZoneRecord* record, const YTimeZoneRule* rule) const
{
    // Clearing first gives StandardBias its 0 and leaves dates and daylight bias zero when the
    // function returns early below.
    std::memset(record, 0, sizeof(*record));
    record->Bias = bias_;
    copyASCII(record->StandardName, standardName_.get());
    copyASCII(record->DaylightName, daylightName_.get());
    if (!rule || !supportsDaylight_) return;
    // The record's bias is added to local time to get UTC, so the sign flips: a delta of 60
    // becomes -60, and a zone with bias 480 has 420 in summer.
    record->DaylightBias = -rule->daylightDelta();
    record->StandardDate = rule->standardDate();
    record->DaylightDate = rule->daylightDate();
}
