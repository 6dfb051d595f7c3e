/*
 * Replaces the whole stored layout on each take and answers lookups from it by position or display
 * id. The last reported size is separate state that a new layout leaves untouched.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopLayout.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoDisplaySetup.h"
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"

HVRemoteConnectionHVPDesktopLayout::HVRemoteConnectionHVPDesktopLayout() = default;

HVRemoteConnectionHVPDesktopLayout::~HVRemoteConnectionHVPDesktopLayout() = default;

void HVRemoteConnectionHVPDesktopLayout::take(const HVPVideoDisplaySetup* setup)
{
    mainDisplayID_ = setup->mainDisplay;
    physical_ = setup->physicalRect;
    logical_ = setup->logicalRect;
    // The copy keeps the list intact even if the setup's array is emptied later.
    displays_ = YArray::arrayWithArray(setup->displays.get());
    hasCustomModes_ = setup->hasCustom;
}

YArray* HVRemoteConnectionHVPDesktopLayout::displays() const
{
    return displays_.get();
}

uint64_t HVRemoteConnectionHVPDesktopLayout::displayCount() const
{
    return displays_ ? displays_->count() : 0;
}

HVDisplayInfo* HVRemoteConnectionHVPDesktopLayout::displayAt(uint64_t index) const
{
    // The count is 0 before a first layout, so this bound check also guards the null array.
    return index < displayCount() ? YCastPtr<HVDisplayInfo>(displays_->objectAtIndex(index)) : nullptr;
}

HVDisplayInfo* HVRemoteConnectionHVPDesktopLayout::displayForID(int32_t displayID) const
{
    for (uint64_t i = 0; i < displayCount(); ++i) {
        HVDisplayInfo* info = displayAt(i);
        if (info && info->displayID() == displayID) return info;
    }
    return nullptr;
}

bool HVRemoteConnectionHVPDesktopLayout::takeReportedSize(int64_t width, int64_t height)
{
    const bool hadSize = reportedWidth_ != 0 || reportedHeight_ != 0;
    // Compared before the new size is stored: 1440x900 then 1920x1080 reports. 0x0 does not, yet
    // it is stored, so the size after it counts as a first one.
    const bool report = hadSize && (width != 0 || height != 0) && (width != reportedWidth_ || height != reportedHeight_);
    reportedWidth_ = width;
    reportedHeight_ = height;
    return report;
}
