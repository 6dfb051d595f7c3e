#pragma once
// H.264 access units (Annex B, format 400, or AVCC with 4-byte lengths, format 410) to YV12,
// NV12 or 2VUY pictures through OpenH264. Decoding is synchronous: the picture of an access unit
// waits to be pulled when putSample returns, and a newer picture replaces one not pulled.

#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"
#include "ZoduDideruz/OpenH264/YOpenH264Stream.h"

#include <cstdint>
#include <vector>

class YData;
class YMediaSampleBufferPool;
class YRawVideoConverter;

class YOpenH264Decoder : public YVideoDecoder, public MH264DecoderParams {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YOpenH264Decoder();
    ~YOpenH264Decoder() override;
    void* cast(YClassName name) const override;
    // Under "YVideoDecoder", priority 1.
    static void registerClass();

    YResult flush() override;
    YSmartPtr<YString> name() const override;
    bool isSoftware() const override;

    // Video of format 400 (configuration in attribute 16) or 410 (avcC in attribute 17) with a
    // width and height; the configuration, when there is one, is decoded at once.
    YResult setInputType(YMediaType* type) override;
    // Decodes one access unit; always 0 (failures are logged and the unit skipped).
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    // YV12, 2VUY and NV12.
    YSmartPtr<YArray> outputTypes() override;
    YSmartPtr<YMediaType> outputType() override;
    // 0 for YV12, 2VUY and NV12 (the next picture takes it), -1 and no change for others.
    YResult setOutputType(YMediaType* type) override;

    // Profile 1 up to level 5.2, pictures up to 4096 by 2304.
    YResult profileLevel(int32_t* profile, int32_t* level) override;
    YResult maxSize(YIntSize* size) override;

    // Rewrites AVCC NAL units (4-byte big-endian lengths) into start codes in place; false and
    // nothing changed when a length field is cut or a length runs past the end.
    static bool rewriteAVCCToAnnexB(uint8_t* bytes, uint64_t length);

private:
    YResult createDecoder();
    void decode(const uint8_t* bytes, uint64_t length, double time);
    void storePicture(const YOpenH264Picture& picture, double time);

    YOpenH264Stream decoder_;
    YSmartPtr<YData> configuration_;
    uint8_t nalLengthSize_ = 4;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool annexB_ = false;
    int32_t outputFormat_ = kYMediaFormat2VUY;
    YSmartPtr<YMediaType> outputType_;
    YSmartPtr<YRawVideoConverter> converter_;
    YSmartPtr<YMediaSampleBufferPool> pool_;
    YSmartPtr<YMediaSample> pending_;
    std::vector<uint8_t> scratch_; // AVCC units of samples whose bytes are not their own
};
