/*
 * Answers time-zone queries from row-less zone information, keeping its own copy of the bias so
 * that setBias can change it without touching that information.
 */
#include "ZoduDideruz/AppServices/YTimeZoneGeneric.h"

const YClassName YTimeZoneGeneric::kClassName = "YTimeZoneGeneric";

// information_ is declared before bias_, so it already exists when its bias is read.
YTimeZoneGeneric::YTimeZoneGeneric() : information_(YMake<YTimeZoneInformation>()), bias_(information_->bias()) {}

void* YTimeZoneGeneric::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YTimeZone::cast(name);
}

void YTimeZoneGeneric::getTimeZoneInformation(YTimeZoneRecord* record)
{
    if (!record) return;
    information_->fillRecord(record, nullptr);
    // This must follow fillRecord, which clears the record and writes the information's bias.
    record->Bias = bias_;
}

YSmartPtr<YString> YTimeZoneGeneric::name()
{
    return YString::stringWithUTF8String("Client Time Zone");
}

YSmartPtr<YString> YTimeZoneGeneric::displayName() { return information_->displayName(); }
YSmartPtr<YString> YTimeZoneGeneric::standardName() { return information_->standardName(); }
YSmartPtr<YString> YTimeZoneGeneric::daylightName() { return information_->daylightName(); }
int32_t YTimeZoneGeneric::bias() { return bias_; }
