/*
 * Resolves casts for video outputs; both interface names lead to the MVideoOut base, whose address
 * can differ from self().
 */
#include "Engine/HVP/Client/VideoClient/YVideoOut.h"

const YClassName YVideoOut::kClassName = "YVideoOut";

void* YVideoOut::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MVideoOut::kClassName || name == MMediaDest::kClassName)
        return static_cast<MVideoOut*>(const_cast<YVideoOut*>(this));
    return YObject::cast(name);
}
