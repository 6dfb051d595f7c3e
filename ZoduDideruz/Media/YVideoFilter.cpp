#include "ZoduDideruz/Media/YVideoFilter.h"

#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YResult.h"

const YClassName YVideoFilter::kClassName = "YVideoFilter";

YVideoFilter::YVideoFilter() = default;
YVideoFilter::~YVideoFilter() = default;

void* YVideoFilter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YVideoFilter::configure(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight)
{
    width_ = width;
    height_ = height;
    *outWidth = width;
    *outHeight = height;
    return true;
}

YSmartPtr<YMediaType> YVideoFilter::setInputType(YMediaType* type)
{
    if (!type || type->kind() != kYMediaKindVideo || type->format() != kYMediaFormatRGB565LE) return nullptr;
    int32_t outWidth = 0, outHeight = 0;
    if (!configure(type->intAttribute(kYMediaAttributeWidth), type->intAttribute(kYMediaAttributeHeight), &outWidth,
                   &outHeight))
        return nullptr;
    YSmartPtr<YMutableMediaType> output = YMutableMediaType::videoType(kYMediaFormatRGB565LE);
    output->setIntAttribute(kYMediaAttributeWidth, outWidth);
    output->setIntAttribute(kYMediaAttributeHeight, outHeight);
    const int64_t size = output->frameSize();
    if (size < 0) return nullptr;
    YSmartPtr<YMutableMediaSample> sample = YMutableMediaSample::sampleWithType(output.get(), nullptr, 0, -1.0);
    if (sample->setLength(uint64_t(size)) != kYResultOK) return nullptr;
    outputSample_ = sample;
    return output;
}

YSmartPtr<YMutableMediaSample> YVideoFilter::outputSample() const { return outputSample_; }
