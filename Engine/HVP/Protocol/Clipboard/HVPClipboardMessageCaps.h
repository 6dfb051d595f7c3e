#pragma once
// A capability dictionary (string keys, number values) as alternating keys (field 1) and values
// (field 2), in the dictionary's order; both directions use it. Decoding pairs the i-th key with
// the i-th value (-1 when their counts differ) and replaces the dictionary.

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessage.h"

#include "RizuDuvadudova/YDictionary.h"

class HVPClipboardMessageCaps : public HVPClipboardMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YDictionary* capabilities() const { return capabilities_.get(); }

protected:
    HVPClipboardMessageCaps(uint8_t type, YDictionary* capabilities);
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YSmartPtr<YDictionary> capabilities_;
};
