#include "ZoduDideruz/Media/YSampleWindowInfo.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YString.h"

const YClassName YSampleWindowInfo::kClassName = "YSampleWindowInfo";

namespace {

constexpr const char* kYSampleWindowInfoSource = "ZoduDideruz/Media/YSampleWindowInfo";

} // namespace

YSampleWindowInfo::YSampleWindowInfo() = default;

YSampleWindowInfo::YSampleWindowInfo(uint32_t windowID, bool flag, YRect frame, uint32_t firstValue,
                                     uint8_t smallValue1, uint8_t smallValue2, uint32_t secondValue,
                                     uint32_t thirdValue, YString* text)
    : windowID_(windowID), flag_(flag), frame_(frame), firstValue_(firstValue), smallValue1_(smallValue1),
      smallValue2_(smallValue2), secondValue_(secondValue), thirdValue_(thirdValue), text_(text)
{
}

YSampleWindowInfo::~YSampleWindowInfo() = default;

void* YSampleWindowInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return nullptr;
}

YResult YSampleWindowInfo::encodeWithEncoder(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeUInt32(windowID_, 0));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeUInt8(flag_ ? 1 : 0, 1));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeUInt32(firstValue_, 2));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeFloat(float(frame_.x), 3));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeFloat(float(frame_.y), 4));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeFloat(float(frame_.width), 5));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeFloat(float(frame_.height), 6));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeUInt32(secondValue_, 7));
    if (text_) Y_MEDIA_CHECK(kYSampleWindowInfoSource, encoder->encodeString(text_.get(), 8));
    return kYResultOK;
}

YResult YSampleWindowInfo::decodeWithDecoder(MDataDecoder* decoder)
{
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, decoder->decodeUInt32(&windowID_, 0, 0));
    uint8_t flag = 0;
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, decoder->decodeUInt8(&flag, 1, 0));
    flag_ = flag != 0;
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, decoder->decodeUInt32(&firstValue_, 2, 0));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, decodeFrame(decoder));
    Y_MEDIA_CHECK(kYSampleWindowInfoSource, decoder->decodeUInt32(&secondValue_, 7, 0));
    if (decoder->countOfField(8) > 0) Y_MEDIA_CHECK(kYSampleWindowInfoSource, decoder->decodeString(&text_, 8, 0));
    return kYResultOK;
}

YResult YSampleWindowInfo::decodeFrame(MDataDecoder* decoder)
{
    float parts[4] = {0, 0, 0, 0};
    YResult result = kYResultOK;
    for (uint64_t index = 0; index < 4 && result >= 0; ++index) result = decoder->decodeFloat(&parts[index], 3 + index, 0);
    frame_ = YRect{parts[0], parts[1], parts[2], parts[3]};
    return result;
}
