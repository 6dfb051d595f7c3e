// Fuzzes the feed reader with arbitrary bytes: no crash or overread; a result is 0 with an item,
// or one of the two feed errors.

#include "ZoduDideruz/AppServices/Updater/YAppcast.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YDictionary> item;
    const int32_t result = YAppcast::firstItem(YData::dataWithBytes(data, size), item);
    if (result == 0 ? !item : (result != kYAppcastNotXML && result != kYAppcastNoItem)) __builtin_trap();
    return 0;
}
