#pragma once
// The cursor image of a slot of the client's cursor cache becomes the cursor again (1).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageUseCachedCursor : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageUseCachedCursor(int32_t slot = 0) : HVPVideoMessage(kHVPVideoUseCachedCursor), slot_(slot) {}
    int32_t slot() const { return slot_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int32_t slot_;
};
