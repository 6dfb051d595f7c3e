/*
 * Looks up display modes by id and converts rectangles and points between physical pixels and
 * logical points. Each conversion asks isDoubleScale, which finds the current mode afresh through
 * modeForId, so the mode list and the current id together decide the result. Nothing here changes
 * the object after construction.
 */
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"

#include "RizuDuvadudova/YMutableString.h"

#include <limits>

namespace {
// Twice the value, held at the 64-bit limits: the values come from the remote agent.
int64_t displayInfoDoubled(int64_t value)
{
    // The builtin reports overflow instead of wrapping, and the sign then picks the limit:
    // INT64_MAX stays INT64_MAX and INT64_MIN stays INT64_MIN.
    int64_t doubled = 0;
    if (!__builtin_mul_overflow(value, int64_t{2}, &doubled)) return doubled;
    return value < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}
} // namespace

const YClassName HVDisplayInfo::kClassName = "HVDisplayInfo";

HVDisplayInfo::HVDisplayInfo(int32_t displayID, uint32_t currentModeID, const YArray* modes, YIntRect physical,
                             YIntRect logical)
    : displayID_(displayID), physical_(physical), logical_(logical), modes_(const_cast<YArray*>(modes)),
      currentModeID_(currentModeID)
{
}

void* HVDisplayInfo::cast(YClassName name) const
{
    return name == kClassName ? self() : nullptr;
}

YSmartPtr<HVDisplayMode> HVDisplayInfo::modeForId(uint32_t modeID) const
{
    // A null list ends the loop before its count is asked for, and an object of another class
    // fails the cast and is skipped.
    for (uint64_t i = 0; modes_ && i < modes_->count(); ++i) {
        HVDisplayMode* mode = YCastPtr<HVDisplayMode>(modes_->objectAtIndex(i));
        if (mode && mode->modeID() == modeID) return mode;
    }
    return nullptr;
}

YSmartPtr<HVDisplayMode> HVDisplayInfo::currentMode() const
{
    return modeForId(currentModeID_);
}

bool HVDisplayInfo::isDoubleScale() const
{
    YSmartPtr<HVDisplayMode> mode = currentMode();
    // The comparison is exact, without the tolerance of HVDisplayMode::isEqual: 2.0000001 counts
    // as unscaled.
    return mode && mode->scale() == 2.0;
}

YIntRect HVDisplayInfo::physicalToLogicalRect(YIntRect rect) const
{
    if (!isDoubleScale()) return rect;
    // Origin and size are halved separately, so an odd edge can shift: x 1 with width 2881 gives 0
    // and 1440, ending at 1440 although the old edge 2882 halves to 1441.
    return YMakeIntRect(rect.x / 2, rect.y / 2, rect.width / 2, rect.height / 2);
}

YPoint HVDisplayInfo::physicalToLogicalPoint(double x, double y) const
{
    return isDoubleScale() ? YMakePoint(x / 2, y / 2) : YMakePoint(x, y);
}

YIntRect HVDisplayInfo::logicalToPhysicalRect(YIntRect rect) const
{
    if (!isDoubleScale()) return rect;
    return YMakeIntRect(displayInfoDoubled(rect.x), displayInfoDoubled(rect.y), displayInfoDoubled(rect.width),
                        displayInfoDoubled(rect.height));
}

YSmartPtr<YString> HVDisplayInfo::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormat(
        "<YDisplayInfo %x: cm %x phys %lldx%lld:%lldx%lld log %lldx%lld:%lldx%lld\n", static_cast<uint32_t>(displayID_),
        currentModeID_, static_cast<long long>(physical_.x), static_cast<long long>(physical_.y),
        static_cast<long long>(physical_.width), static_cast<long long>(physical_.height),
        static_cast<long long>(logical_.x), static_cast<long long>(logical_.y), static_cast<long long>(logical_.width),
        static_cast<long long>(logical_.height));
    // Each mode's text ends in its own line feed, so no separator is added.
    for (uint64_t i = 0; modes_ && i < modes_->count(); ++i)
        if (YObject* mode = modes_->objectAtIndex(i)) text->appendString(mode->description().get());
    text->appendCString(">", kYStringEncodingUTF8);
    return text;
}
