#pragma once
// The format of the stream that follows: a value of the agent's (1, written only) and the media
// type (2). Decoding replaces the type only when the new one decoded.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "ZoduDideruz/Media/YMediaType.h"

class HVPVideoMessageMediaType : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageMediaType(YMediaType* type = nullptr, int64_t value = 0) : HVPVideoMessage(kHVPVideoMediaType), value_(value), type_(type) {}
    YMediaType* mediaType() const { return type_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t value_;
    YSmartPtr<YMediaType> type_;
};
