#pragma once
// The Data message: carries a clipboard with its data.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageTransfer.h"

class HVPClipboardMessageData : public HVPClipboardMessageTransfer {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessageData(uint32_t transactionID = 0, HVClipboard* clipboard = nullptr)
        : HVPClipboardMessageTransfer(kHVPClipboardData, transactionID, clipboard)
    {
    }
    void* cast(YClassName name) const override;
};
