#pragma once
// The client's video capabilities: accepted codec codes in order of preference (1), the H.264
// decoder's profile and level (2, 3) and largest picture (4, 5), flags (6: 2 no hardware H.264
// encoding, 3 no hardware HEVC encoding, 4 an additional display), the cursor cache's slots (7),
// the HEVC decoder's two limits (8, 9) and largest picture (10, 11). Every field is written;
// decoding reads 8 and 9 only when 8 is there, 10 and 11 only when 10 is.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include <utility>
#include <vector>

class HVPVideoMessageClientInfo : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoMessageClientInfo() : HVPVideoMessage(kHVPVideoClientInfo) {}
    struct Values {
        std::vector<int64_t> codecs;
        int32_t h264Profile = 0;
        int32_t h264Level = 0;
        int32_t h264Width = 0;
        int32_t h264Height = 0;
        std::vector<int64_t> flags;
        int64_t cacheSlots = 0;
        int32_t hevcFirst = 0;
        int32_t hevcSecond = 0;
        int32_t hevcWidth = 0;
        int32_t hevcHeight = 0;
    };
    explicit HVPVideoMessageClientInfo(Values values) : HVPVideoMessage(kHVPVideoClientInfo), values_(std::move(values)) {}
    const Values& values() const { return values_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    Values values_;
};
