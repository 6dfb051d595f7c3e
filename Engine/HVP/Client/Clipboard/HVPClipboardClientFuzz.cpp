// Hands arbitrary bytes to the clipboard client as channel messages, in auto-sync mode and in
// manual mode with a request waiting: capability pairs and nested clipboard records must be read
// within the message, whatever their counts and lengths claim.
#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<HVPClipboardClient> clipboard = YMake<HVPClipboardClient>();
    clipboard->handleMessage(size ? data : nullptr, size);
    clipboard->setAutoSyncAvailable(false);
    clipboard->handleMessage(size ? data : nullptr, size);
    clipboard->serverMaxSize();
    clipboard->serverSupportsFiles();
    return 0;
}
