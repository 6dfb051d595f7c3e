/*
 * Answers cast requests for a transform and supplies the defaults for its optional operations.
 */
#include "ZoduDideruz/Media/YMediaTransform.h"

#include "RizuDuvadudova/YString.h"

const YClassName YMediaTransform::kClassName = "YMediaTransform";

void* YMediaTransform::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interfaces are separate bases inside the object, so each needs its own static_cast to
    // give the right address through void*.
    if (name == MMediaDest::kClassName) return const_cast<MMediaDest*>(static_cast<const MMediaDest*>(this));
    if (name == MMediaSourcePull::kClassName)
        return const_cast<MMediaSourcePull*>(static_cast<const MMediaSourcePull*>(this));
    return nullptr;
}

YResult YMediaTransform::flush() { return kYResultNotImplemented; }

YSmartPtr<YString> YMediaTransform::name() const { return nullptr; }
