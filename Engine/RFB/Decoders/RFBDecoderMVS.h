#pragma once
// MVS encoding (1011): each rectangle is a length (u32) and that many bytes of one message of the
// MVS tile codec, which one long-lived codec decodes into the framebuffer with the session's
// tile records and cache. Lengths above 100,000,000 are refused (-1001) before anything more is
// read. Only 32 bits a pixel (other depths -1000 through the base dispatch).

#include "Engine/MVS/HVDecoderMVS.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"

class RFBDecoderMVS : public RFBDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kMaximumMessageLength = 100000000;

    static void registerClass();

    RFBDecoderMVS();
    ~RFBDecoderMVS() override;
    void* cast(YClassName name) const override;
    YResult decode32(const RFBPixelFormat& format, YIntRect rect) override;
    void setStrictCacheIndex(bool strict);

private:
    YSmartPtr<HVDecoderMVS> codec_;
};
