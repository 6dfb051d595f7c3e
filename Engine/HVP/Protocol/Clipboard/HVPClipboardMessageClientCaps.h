#pragma once
// The ClientCaps message: the client's capabilities, sent when the channel opens and whenever they change.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageCaps.h"

class HVPClipboardMessageClientCaps : public HVPClipboardMessageCaps {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessageClientCaps(YDictionary* capabilities = nullptr)
        : HVPClipboardMessageCaps(kHVPClipboardClientCaps, capabilities)
    {
    }
    void* cast(YClassName name) const override;
};
