// Fuzzes the CF_HTML import: any block either stores an HTML document that starts with the
// UTF-8 mark and is no longer than the block, or fails and leaves the clipboard as it was.

#include "Engine/Clipboard/HVClipboard.h"

#include <cstdint>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto clipboard = YMake<HVClipboard>();
    YResult result = clipboard->setCFHTML(YData::dataWithBytes(data, size).get());
    YSmartPtr<YData> html = clipboard->html();
    if (result != kYResultOK) {
        check(result == kYResultFail && clipboard->isEmpty());
        return 0;
    }
    check(html && html->length() >= 3 && html->length() <= size + 3);
    check(std::memcmp(html->bytes(), "\xEF\xBB\xBF", 3) == 0);
    return 0;
}
