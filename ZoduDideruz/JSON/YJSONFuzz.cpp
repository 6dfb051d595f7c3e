// Fuzzes the JSON parser with text from arbitrary bytes: no crash, no overread, no stack
// exhaustion; whatever parses and can be written parses again to an equal tree.

#include "ZoduDideruz/JSON/YJSON.h"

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
    if (!text) text = YString::stringWithBytes(data, size, kYStringEncodingMacRoman);
    if (!text) return 0;
    YSmartPtr<YObject> tree;
    if (YJSON::parse(text, &tree) != 0) return 0;
    if (!tree) return 0; // "null" without a registered null class
    YSmartPtr<YString> written = YJSON::stringWithObject(tree);
    if (!written) return 0; // null values, for instance, have no written form
    YSmartPtr<YObject> again;
    check(YJSON::parse(written, &again) == 0);
    check(again->isEqual(tree));
    return 0;
}
