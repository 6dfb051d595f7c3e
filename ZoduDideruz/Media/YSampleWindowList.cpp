#include "ZoduDideruz/Media/YSampleWindowList.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YSampleWindowInfo.h"

#include "RizuDuvadudova/YMutableArray.h"

const YClassName YSampleWindowList::kClassName = "YSampleWindowList";

namespace {

constexpr const char* kYSampleWindowListSource = "ZoduDideruz/Media/YSampleWindowList";

} // namespace

YSampleWindowList::YSampleWindowList() = default;

YSampleWindowList::YSampleWindowList(const YArray* windows)
    : windows_(windows ? YMutableArray::arrayWithArray(windows) : nullptr)
{
}

YSampleWindowList::~YSampleWindowList() = default;

void* YSampleWindowList::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return nullptr;
}

YResult YSampleWindowList::encodeWithEncoder(MDataEncoder* encoder)
{
    if (!windows_ || windows_->count() == 0) return YMediaCodingFailure(kYSampleWindowListSource, __LINE__, kYResultFail);
    for (uint64_t index = 0; index < windows_->count(); ++index) {
        YSampleWindowInfo* window = YCastPtr<YSampleWindowInfo>(windows_->objectAtIndex(index));
        if (!window) return YMediaCodingFailure(kYSampleWindowListSource, __LINE__, kYResultInvalidArguments);
        YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
        Y_MEDIA_CHECK(kYSampleWindowListSource, window->encodeWithEncoder(nested.get()));
        Y_MEDIA_CHECK(kYSampleWindowListSource, encoder->encodeNested(nested.get(), 0));
    }
    return kYResultOK;
}

YResult YSampleWindowList::decodeWithDecoder(MDataDecoder* decoder)
{
    const uint64_t count = decoder->countOfField(0);
    if (count == 0) return YMediaCodingFailure(kYSampleWindowListSource, __LINE__, kYResultFail);
    YSmartPtr<YMutableArray> windows = YMutableArray::array();
    for (uint64_t index = 0; index < count; ++index) {
        YSmartPtr<MDataDecoder> nested;
        Y_MEDIA_CHECK(kYSampleWindowListSource, decoder->decodeNested(&nested, 0, index));
        if (!nested) return YMediaCodingFailure(kYSampleWindowListSource, __LINE__, kYResultInsufficientData);
        YSmartPtr<YSampleWindowInfo> window = YMake<YSampleWindowInfo>();
        Y_MEDIA_CHECK(kYSampleWindowListSource, window->decodeWithDecoder(nested.get()));
        windows->addObject(window.get());
    }
    windows_ = windows;
    return kYResultOK;
}
