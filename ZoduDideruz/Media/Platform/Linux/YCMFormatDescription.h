#pragma once
// The platform's video format description, made from H.264 or HEVC parameter sets as the
// platform makes it: media type 'vide', subtype 'avc1' or 'hvc1', the picture size that the SPS
// gives, the NAL length size, and the extensions (the pixel aspect ratio and the decoder
// configuration atom "avcC" or "hvcC").

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class YData;

class YCMFormatDescription : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    struct ParameterSet {
        const uint8_t* bytes;
        uint64_t length;
    };
    // A non-zero status and null for sets that do not make a description (the SPS must be the
    // first H.264 set, the SPS the second HEVC set after the VPS, a PPS must follow).
    static YSmartPtr<YCMFormatDescription> fromH264ParameterSets(const std::vector<ParameterSet>& sets,
                                                                 int32_t nalLengthSize, int32_t* status);
    static YSmartPtr<YCMFormatDescription> fromHEVCParameterSets(const std::vector<ParameterSet>& sets,
                                                                 int32_t nalLengthSize, int32_t* status);
    // A description with the given fields and no parameter sets (the encoder's output and tests).
    YCMFormatDescription(int32_t mediaType, int32_t subtype, int32_t width, int32_t height);
    ~YCMFormatDescription() override;
    void* cast(YClassName name) const override;

    static constexpr uint32_t fourCC(const char (&code)[5])
    {
        return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
               uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]);
    }

    int32_t mediaType() const { return mediaType_; }
    int32_t subtype() const { return subtype_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t nalLengthSize() const { return nalLengthSize_; }
    // "CVPixelAspectRatio": "HorizontalSpacing" and "VerticalSpacing"; none at first.
    bool hasPixelAspectRatio() const { return hasAspect_; }
    int64_t horizontalSpacing() const { return horizontalSpacing_; }
    int64_t verticalSpacing() const { return verticalSpacing_; }
    void setPixelAspectRatio(int64_t horizontal, int64_t vertical);
    // "SampleDescriptionExtensionAtoms": the configuration record ("avcC" or "hvcC"), or null.
    YData* configurationAtom() const { return atom_.get(); }
    void setConfigurationAtom(YData* atom);

private:
    int32_t mediaType_;
    int32_t subtype_;
    int32_t width_;
    int32_t height_;
    int32_t nalLengthSize_ = 4;
    bool hasAspect_ = false;
    int64_t horizontalSpacing_ = 0;
    int64_t verticalSpacing_ = 0;
    YSmartPtr<YData> atom_;
};
