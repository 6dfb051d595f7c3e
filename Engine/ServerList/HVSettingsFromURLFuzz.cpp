// Fuzzes the way from URL text to new settings: parsing, the URL properties, the parameter
// filter, the masked log form and the creation. No crash, no overread; a result is settings or
// an error, never both, and the certificate switch never comes from the URL.

#include "Engine/ServerList/HVSecretMasking.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> text = YString::stringWithBytes(data, size, kYStringEncodingUTF8);
    if (!text) return 0;
    YSmartPtr<YURL> url = YURL::URLWithString(text);
    if (!url) return 0;
    YSmartPtr<YMutableDictionary> properties = HVSettingsFromURL::propertiesFromURL(url);
    HVSecretMasking::maskedDescription(properties);
    YSmartPtr<YError> error;
    YSmartPtr<YDictionary> heldBack;
    YSmartPtr<RFBServerSettings> settings =
        HVSettingsFromURL::settingsFromURL(url, &error, nullptr, &heldBack);
    check(settings ? heldBack && !heldBack->objectForKey(YString::stringWithUTF8String("ignoreCert"))
                   : error && !heldBack);
    if (settings) check(!settings->valueForKey(YString::stringWithUTF8String("rdp.ignoreCert")));
    return 0;
}
