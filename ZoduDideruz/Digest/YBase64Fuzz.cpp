// Fuzzes the Base64 decoder with arbitrary UTF-16 text: no crash or overread; valid text
// decodes to the expected length, and any bytes survive an encode and decode.

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "ZoduDideruz/Digest/YBase64.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<YUniChar> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
    YSmartPtr<YString> text = YString::stringWithCharacters(units.data(), units.size());
    if (text) {
        YSmartPtr<YMutableData> decoded = YBase64::decode(text);
        if (decoded) {
            uint64_t n = text->length();
            while (n > 0 && text->characterAtIndex(n - 1) == u'=')
                --n;
            check(decoded->length() == n / 4 * 3 + (n % 4 > 1 ? n % 4 - 1 : 0));
        }
    }
    YSmartPtr<YData> bytes = YData::dataWithBytes(data, size);
    YSmartPtr<YMutableString> encoded = YBase64::encode(bytes);
    check(encoded && encoded->length() == YBase64::encodedLength(size));
    YSmartPtr<YMutableData> back = YBase64::decode(encoded);
    check(back && back->isEqual(bytes));
    return 0;
}
