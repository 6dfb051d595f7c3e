/*
 * Compares display modes field by field and renders one as a line of text, which
 * HVDisplayInfo::description strings together.
 */
#include "Engine/HVP/Protocol/Video/HVDisplayMode.h"

#include <cmath>

namespace {
// Scales this close count as one: the agent reports them as computed doubles.
constexpr double kHVDisplayModeScaleTolerance = 1e-7;
} // namespace

const YClassName HVDisplayMode::kClassName = "HVDisplayMode";

void* HVDisplayMode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVDisplayMode::isEqual(const YObject* other) const
{
    // Null and objects of another class both end up as a null mode and compare unequal.
    const HVDisplayMode* mode = other ? YCastPtr<HVDisplayMode>(other) : nullptr;
    if (!mode) return false;
    const Values& a = values_;
    const Values& b = mode->values_;
    // Closeness does not carry over: scales 2.0, 2.00000006 and 2.00000012 match their neighbours,
    // but the first and last differ. Equal modes therefore cannot be assumed to form clean groups,
    // and a hash over the scale would not fit this equality.
    return a.modeID == b.modeID && a.physicalWidth == b.physicalWidth && a.physicalHeight == b.physicalHeight &&
           a.logicalWidth == b.logicalWidth && a.logicalHeight == b.logicalHeight &&
           a.bitsPerPixel == b.bitsPerPixel && a.refreshRate == b.refreshRate &&
           std::fabs(a.scale - b.scale) < kHVDisplayModeScaleTolerance && a.interlaced == b.interlaced;
}

YSmartPtr<YString> HVDisplayMode::description() const
{
    const Values& v = values_;
    // Rates are rounded to two decimals and scales to four, so unequal modes can print the same
    // text: 60.001 Hz shows as 60.00.
    return YString::stringWithFormat("{%x: logical %lldx%lld, physical %lldx%lld, %0.2f Hz, %u bpp, scale %0.4f i %d}\n",
                                     v.modeID, static_cast<long long>(v.logicalWidth),
                                     static_cast<long long>(v.logicalHeight), static_cast<long long>(v.physicalWidth),
                                     static_cast<long long>(v.physicalHeight), v.refreshRate, v.bitsPerPixel, v.scale,
                                     v.interlaced ? 1 : 0);
}
