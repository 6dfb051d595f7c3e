#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessagePromises.h"

const YClassName HVPClipboardMessagePromises::kClassName = "HVPClipboardMessagePromises";

void* HVPClipboardMessagePromises::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessageTransfer::cast(name);
}
