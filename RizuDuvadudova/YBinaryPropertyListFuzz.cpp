// Fuzzes the binary property-list reader with arbitrary bytes: no crash, no overread, no runaway
// work. Whatever reads is written again, and the written bytes must read as well.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YObject> tree = YPropertyList::objectWithBinaryBytes(data, size);
    if (!tree) return 0;
    YSmartPtr<YData> written = YPropertyListWriter::binaryDataWithObject(tree);
    check(written != nullptr);
    check(YPropertyList::objectWithBinaryData(written) != nullptr);
    return 0;
}
