// Fuzzes the XML property list reader with arbitrary bytes: no crash, no overread; whatever it
// reads and can write reads back as an equal tree.

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/XML/YPropertyListXML.h"

#include <cmath>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> bytes = YData::dataWithBytes(data, size);
    YSmartPtr<YObject> tree = YPropertyListXML::objectWithXMLData(bytes);
    if (!tree) return 0;
    YSmartPtr<YData> written = YPropertyListXML::XMLDataWithObject(tree);
    if (!written) return 0; // characters XML cannot carry, dates beyond four-digit years
    YSmartPtr<YObject> again = YPropertyListXML::objectWithXMLData(written);
    check(again != nullptr);
    // Equal trees, or (for NaN, which equals nothing) the same bytes once more.
    YSmartPtr<YData> rewritten = YPropertyListXML::XMLDataWithObject(again);
    check(again->isEqual(tree) || (rewritten && rewritten->isEqual(written)));
    return 0;
}
