#pragma once
// The agent's video information: a value of its own (1), the codec codes it sends (2), its
// feature codes (3; 1 = it can lock its screen) and a list nobody reads (4). Decoding empties the
// lists first.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include <vector>

class HVPVideoMessageServerInfo : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageServerInfo() : HVPVideoMessage(kHVPVideoServerInfo) {}
    int64_t value() const { return value_; }
    const std::vector<int64_t>& formats() const { return formats_; }
    const std::vector<int64_t>& features() const { return features_; }
    const std::vector<int64_t>& extra() const { return extra_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t value_ = 0;
    std::vector<int64_t> formats_;
    std::vector<int64_t> features_;
    std::vector<int64_t> extra_;
};
