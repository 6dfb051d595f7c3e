// Fuzzes the scrap reader: any bytes give a clipboard without a crash or an overread, and what
// was read writes a scrap that reads back to the same types.

#include "Engine/Clipboard/HVClipboard.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto clipboard = YMake<HVClipboard>();
    check(clipboard->setAppleScrapData(YData::dataWithBytes(data, size).get()) == kYResultOK);
    YSmartPtr<YData> written = clipboard->appleScrapData();
    auto copy = YMake<HVClipboard>();
    copy->setAppleScrapData(written.get());
    check(copy->types()->count() == clipboard->types()->count());
    check(copy->totalDataSize() == clipboard->totalDataSize());
    return 0;
}
