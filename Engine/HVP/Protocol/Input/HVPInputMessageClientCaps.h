#pragma once
// The client's capabilities, sent when the input channel opens: the type alone.

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

class HVPInputMessageClientCaps : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageClientCaps() : HVPInputMessage(kHVPInputClientCaps) {}
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder*) override { return kYResultOK; }
    YResult decodeFields(MDataDecoder*) override { return kYResultOK; }
};
