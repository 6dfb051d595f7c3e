#pragma once
// The agent's capabilities: a flag (1), the names of the shortcuts it performs itself (2,
// repeated) and a list of values (3, repeated). Decoding replaces a list only when its field
// occurs, so a later message without names keeps the names of an earlier one.

#include "Engine/HVP/Protocol/Input/HVPInputMessage.h"

#include "RizuDuvadudova/YArray.h"

#include <vector>

class HVPInputMessageServerCaps : public HVPInputMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPInputMessageServerCaps() : HVPInputMessage(kHVPInputServerCaps) {}
    HVPInputMessageServerCaps(bool flag, YArray* shortcuts, std::vector<int64_t> values);
    void* cast(YClassName name) const override;

    bool flag() const { return flag_; }
    // Strings, or null when no message named any.
    YArray* shortcuts() const { return shortcuts_.get(); }
    const std::vector<int64_t>& values() const { return values_; }

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    bool flag_ = false;
    YSmartPtr<YArray> shortcuts_;
    std::vector<int64_t> values_;
};
