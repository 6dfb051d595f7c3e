#pragma once
// The DataRequest message: asks for the data of the types listed.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageTransfer.h"

class HVPClipboardMessageDataRequest : public HVPClipboardMessageTransfer {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessageDataRequest(uint32_t transactionID = 0, HVClipboard* clipboard = nullptr)
        : HVPClipboardMessageTransfer(kHVPClipboardDataRequest, transactionID, clipboard)
    {
    }
    void* cast(YClassName name) const override;
};
