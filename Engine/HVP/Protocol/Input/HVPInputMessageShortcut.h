#pragma once
// A shortcut the agent performs itself, by one of the names of its capabilities (1).

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

#include "RizuDuvadudova/YString.h"

class HVPInputMessageShortcut : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageShortcut() : HVPInputMessage(kHVPInputShortcut) {}
    explicit HVPInputMessageShortcut(YString* name) : HVPInputMessage(kHVPInputShortcut), name_(name) {}
    void* cast(YClassName name) const override;

    YString* name() const { return name_.get(); }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YSmartPtr<YString> name_;
};
