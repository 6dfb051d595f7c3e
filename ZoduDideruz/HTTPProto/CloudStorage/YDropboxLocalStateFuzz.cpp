// Reads arbitrary bytes as a state file: whatever they hold, the lists hold only strings.
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YDropboxLocalState> state = YMake<YDropboxLocalState>();
    state->importData(YData::dataWithBytes(data, size));
    for (YMutableArray* list : {state->modified(), state->deleted()})
        for (uint64_t i = 0; i < list->count(); ++i)
            if (!list->stringAtIndex(i)) __builtin_trap();
    state->exportData();
    return 0;
}
