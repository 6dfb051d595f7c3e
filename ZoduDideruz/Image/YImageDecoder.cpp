/*
 * Decodes an image by creating the registered implementations in factory order and stopping at the
 * first success, with the non-preferred ones held back for a second pass.
 */
#include "ZoduDideruz/Image/YImageDecoder.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <vector>

const YClassName YImageDecoder::kClassName = "YImageDecoder";

void* YImageDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YImageDecoder::decodeImage(const YData* data, YBitmap* bitmap)
{
    if (!data || !bitmap) return kYResultFail;
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory->implementationCount(true, kClassName);
    std::vector<YSmartPtr<YImageDecoder>> deferred;
    YResult result = kYResultFail;
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YImageDecoder> decoder = YCast<YImageDecoder>(factory->createInstance(true, kClassName, i).get());
        // An index that yields no usable decoder is skipped and leaves result as it was.
        if (!decoder) continue;
        if (!decoder->isPreferred()) {
            // Keeping the instance saves creating it again; if only index 1 of three is preferred,
            // the order tried is 1, 0, 2.
            deferred.push_back(decoder);
            continue;
        }
        result = decoder->decode(data, bitmap);
        if (result == kYResultOK) return result;
    }
    for (const YSmartPtr<YImageDecoder>& decoder : deferred) {
        result = decoder->decode(data, bitmap);
        if (result == kYResultOK) return result;
    }
    return result;
}
