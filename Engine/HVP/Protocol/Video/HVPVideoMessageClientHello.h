#pragma once
// The client's hello on the video channel: its video protocol version (1; this client sends 2).

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

class HVPVideoMessageClientHello : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageClientHello(int64_t version = 0) : HVPVideoMessage(kHVPVideoClientHello), version_(version) {}
    int64_t version() const { return version_; }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    int64_t version_;
};
