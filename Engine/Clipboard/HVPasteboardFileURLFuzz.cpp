// Fuzzes the rewriting of file URLs read from a pasteboard: any bytes give a path URL or none,
// and a path URL made once is made again unchanged from itself.

#include "Engine/Clipboard/HVPasteboardHelper.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> made = HVPasteboardHelper::pathURLForFileURL(YData::dataWithBytes(data, size).get());
    if (!made) return 0;
    YSmartPtr<YData> again = HVPasteboardHelper::pathURLForFileURL(made.get());
    if (!again || again->length() != made->length() ||
        std::memcmp(again->bytes(), made->bytes(), made->length()) != 0)
        __builtin_trap();
    return 0;
}
