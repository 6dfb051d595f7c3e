#pragma once
// The remote desktop as the agent last laid it out for an HVP session: its main display, the
// whole desktop's physical and logical rectangles, each display's information (modes and
// rectangles) and whether custom modes exist; and the size last reported to the user interface,
// which hears of a change only after a first size was known. The session's mutex guards it.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVDisplayInfo;
class HVPVideoDisplaySetup;
class YArray;

class HVRemoteConnectionHVPDesktopLayout {
public:
    HVRemoteConnectionHVPDesktopLayout();
    ~HVRemoteConnectionHVPDesktopLayout();

    // A layout from the agent; the session ignores one without displays before it comes here.
    void take(const HVPVideoDisplaySetup* setup);

    uint32_t mainDisplayID() const { return mainDisplayID_; }
    YIntRect physicalDesktop() const { return physical_; }
    YIntRect logicalDesktop() const { return logical_; }
    bool hasCustomModes() const { return hasCustomModes_; }
    // Null before a first layout.
    YArray* displays() const;
    uint64_t displayCount() const;
    HVDisplayInfo* displayAt(uint64_t index) const;
    HVDisplayInfo* displayForID(int32_t displayID) const;

    // A size for the user interface: true when it should hear of it (a size was known before,
    // this one is not empty and differs).
    bool takeReportedSize(int64_t width, int64_t height);

private:
    uint32_t mainDisplayID_ = 0;
    YIntRect physical_;
    YIntRect logical_;
    YSmartPtr<YArray> displays_;
    bool hasCustomModes_ = false;
    int64_t reportedWidth_ = 0;
    int64_t reportedHeight_ = 0;
};
