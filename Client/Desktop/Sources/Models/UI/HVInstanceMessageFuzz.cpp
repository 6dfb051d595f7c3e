// Messages from a second start of the program, as any local program of the user may send them.

#include "Client/Desktop/Sources/Models/UI/HVInstanceMessage.h"

#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length)
{
    if (length >= HVInstanceMessage::kHeaderLength) (void)HVInstanceMessage::bodyLength(bytes);
    if (YSmartPtr<YArray> arguments = HVInstanceMessage::decodeBody(bytes, length))
        for (uint64_t i = 0; i < arguments->count(); ++i)
            (void)YCastPtr<YString>(arguments->objectAtIndex(i))->length();
    return 0;
}
