#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageData.h"

const YClassName HVPClipboardMessageData::kClassName = "HVPClipboardMessageData";

void* HVPClipboardMessageData::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessageTransfer::cast(name);
}
