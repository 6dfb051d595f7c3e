/*
 * Finds encoders by image type: both lookups walk the factory's implementations in index order
 * with a new instance for each index, one returning the first that accepts the type, the other
 * encoding with it and moving on if that fails.
 */
#include "ZoduDideruz/Image/YImageEncoder.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YImageEncoder::kClassName = "YImageEncoder";

void* YImageEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YImageEncoder> YImageEncoder::encoderForType(YImageType type)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory->implementationCount(true, kClassName);
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YImageEncoder> encoder = YCast<YImageEncoder>(factory->createInstance(true, kClassName, i).get());
        // setType is reached only for a type the encoder claims to support, and its refusal still
        // moves on to the next index.
        if (encoder && encoder->supportsType(type) && encoder->setType(type) == kYResultOK) return encoder;
    }
    return nullptr;
}

YResult YImageEncoder::encodeBitmap(const YBitmap* bitmap, YMutableData* data, YImageType type)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory->implementationCount(true, kClassName);
    YResult result = kYResultFail;
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YImageEncoder> encoder = YCast<YImageEncoder>(factory->createInstance(true, kClassName, i).get());
        if (!encoder || !encoder->supportsType(type) || encoder->setType(type) != kYResultOK) continue;
        // Two arguments pick the instance's virtual overload, not this static one.
        result = encoder->encodeBitmap(bitmap, data);
        if (result == kYResultOK) return result;
    }
    return result;
}
