#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageDataRequest.h"

const YClassName HVPClipboardMessageDataRequest::kClassName = "HVPClipboardMessageDataRequest";

void* HVPClipboardMessageDataRequest::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessageTransfer::cast(name);
}
