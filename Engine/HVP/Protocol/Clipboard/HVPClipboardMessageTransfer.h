#pragma once
// A message that moves a clipboard: the transaction number (field 1) and the clipboard as a
// nested record (field 2), in which every type identifier (field 0, in the clipboard's order) is
// followed by its bytes (field 1, empty for a type without data). A missing clipboard or one
// without types is an empty record.
//
// Decoding makes a new clipboard: each type gets an item with "data" only when its bytes are not
// empty, a type listed twice keeps its last item, and the types come in the order of a
// dictionary of them. A missing number, record or data occurrence fails with -9.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessage.h"

#include "Engine/Clipboard/HVClipboard.h"

class HVPClipboardMessageTransfer : public HVPClipboardMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    uint32_t transactionID() const { return transactionID_; }
    HVClipboard* clipboard() const { return clipboard_.get(); }

protected:
    HVPClipboardMessageTransfer(uint8_t type, uint32_t transactionID, HVClipboard* clipboard);
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YResult encodeClipboard(MDataEncoder* record) const;
    YResult decodeClipboard(MDataDecoder* record);

    uint32_t transactionID_;
    YSmartPtr<HVClipboard> clipboard_;
};
