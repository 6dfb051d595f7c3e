/*
 * Creates focus settings whose values are const, so a change of duration or notify takes a new
 * object.
 */
#include "Engine/ViewerScene/Layers/HVGLFocusSettings.h"

const YClassName HVGLFocusSettings::kClassName = "HVGLFocusSettings";

YSmartPtr<HVGLFocusSettings> HVGLFocusSettings::create(bool notify, float duration)
{
    return YMake<HVGLFocusSettings>(notify, duration);
}

void* HVGLFocusSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
