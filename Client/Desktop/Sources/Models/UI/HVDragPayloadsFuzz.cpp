// Drop payloads of the application's own drag types, as another application may send them.

#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length)
{
    YSmartPtr<YData> data = YData::dataWithBytes(bytes, length);
    if (YSmartPtr<YDictionary> payload = HVDragPayloads::unarchiveServers(data.get())) {
        YSmartPtr<YArray> servers = payload->arrayForKey(YString::stringWithUTF8String(HVDragPayloads::kServersKey).get());
        for (uint64_t i = 0; servers && i < servers->count(); ++i)
            (void)YCast<YDictionary>(servers->objectAtIndex(i))->count();
    }
    (void)HVDragPayloads::unarchiveScanner(data.get());
    return 0;
}
