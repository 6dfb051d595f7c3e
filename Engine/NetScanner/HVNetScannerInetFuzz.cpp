// Reads arbitrary bytes as a binary property list and makes found-computer records from it:
// from its "machines" when it is a dictionary (a machine list reply or push), else from it as
// an array of machine records.
#include "Engine/NetScanner/HVNetScannerInet.h"

#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(YData::dataWithBytes(data, size));
    YSmartPtr<YArray> records = YCast<YArray>(root.get());
    if (YSmartPtr<YDictionary> reply = YCast<YDictionary>(root.get())) records = reply->arrayForKey(YStr("machines"));
    YSmartPtr<YMutableArray> machines = HVNetScannerInet::machinesFromRecords(records);
    if (machines->count() > (records ? records->count() : 0)) __builtin_trap();
    for (uint64_t i = 0; i < machines->count(); ++i)
        if (!static_cast<HVServerInfo*>(machines->objectAtIndex(i))->host()) __builtin_trap();
    return 0;
}
