#pragma once
// The Promises message: announces a clipboard's types without their data.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageTransfer.h"

class HVPClipboardMessagePromises : public HVPClipboardMessageTransfer {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessagePromises(uint32_t transactionID = 0, HVClipboard* clipboard = nullptr)
        : HVPClipboardMessageTransfer(kHVPClipboardPromises, transactionID, clipboard)
    {
    }
    void* cast(YClassName name) const override;
};
