/*
 * Resolves casts to this class by name, leaving the rest to YObject.
 */
#include "Engine/ViewerScene/HVPLayer.h"

const YClassName HVPLayer::kClassName = "HVPLayer";

void* HVPLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
