// Fuzzes the signature text reader and the check with arbitrary UTF-16 text as the signature
// and as the key: no crash or overread, at most three bytes per four symbols, and no random
// signature verifies.

#include "ZoduDideruz/AppServices/Updater/YUpdateSignature.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<YUniChar> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    YSmartPtr<YString> text = YString::stringWithCharacters(units.data(), units.size());
    if (!text) return 0;
    YSmartPtr<YMutableData> decoded = YUpdateSignature::decodeText(text);
    if (!decoded || decoded->length() > text->length() * 3 / 4 + 2) __builtin_trap();
    YSmartPtr<YData> package = YData::dataWithBytes(data, size);
    if (YUpdateSignature::verify(package, text, text)) __builtin_trap();
    return 0;
}
