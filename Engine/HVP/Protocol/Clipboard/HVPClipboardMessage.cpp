#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessage.h"

const YClassName HVPClipboardMessage::kClassName = "HVPClipboardMessage";

void* HVPClipboardMessage::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPChannelMessage::cast(name);
}
