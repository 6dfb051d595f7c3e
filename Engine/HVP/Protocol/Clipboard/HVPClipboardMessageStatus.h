#pragma once
// The answer to a data message: the transaction number (1) and a status byte (2, 0 = success).

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessage.h"

class HVPClipboardMessageStatus : public HVPClipboardMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPClipboardMessageStatus(uint32_t transactionID = 0, uint8_t status = 0)
        : HVPClipboardMessage(kHVPClipboardStatus), transactionID_(transactionID), status_(status)
    {
    }
    void* cast(YClassName name) const override;

    uint32_t transactionID() const { return transactionID_; }
    uint8_t status() const { return status_; }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    uint32_t transactionID_;
    uint8_t status_;
};
