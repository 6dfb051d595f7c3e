#include "ZoduDideruz/Media/YVideoDecoder.h"

const YClassName YVideoDecoder::kClassName = "YVideoDecoder";

void* YVideoDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaTransform::cast(name);
}

bool YVideoDecoder::isSoftware() const { return false; }
