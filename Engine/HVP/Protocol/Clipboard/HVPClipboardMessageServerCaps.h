#pragma once
// The ServerCaps message: the agent's capabilities.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageCaps.h"

class HVPClipboardMessageServerCaps : public HVPClipboardMessageCaps {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessageServerCaps(YDictionary* capabilities = nullptr)
        : HVPClipboardMessageCaps(kHVPClipboardServerCaps, capabilities)
    {
    }
    void* cast(YClassName name) const override;
};
