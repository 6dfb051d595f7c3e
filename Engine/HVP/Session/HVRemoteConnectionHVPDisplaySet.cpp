/*
 * Makes the main display once and finds displays by comparing it first and then walking the others
 * in order, so the first match wins.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPDisplaySet.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "RizuDuvadudova/YArray.h"

HVRemoteConnectionHVPDisplaySet::HVRemoteConnectionHVPDisplaySet(int32_t pixelFormat)
    : main_(YMake<HVRemoteDisplay>(true, pixelFormat)), others_(YMutableArray::array())
{
}

HVRemoteConnectionHVPDisplaySet::~HVRemoteConnectionHVPDisplaySet() = default;

// A separate array, so clearing others_ later leaves the result as it was.
YSmartPtr<YArray> HVRemoteConnectionHVPDisplaySet::othersCopy() const
{
    return YArray::arrayWithArray(others_.get());
}

HVRemoteDisplay* HVRemoteConnectionHVPDisplaySet::forVideoClient(const HVPVideoClient* video) const
{
    // A display without a client holds a null videoClient, which would equal a null argument and
    // be returned as a match without this early exit.
    if (!video) return nullptr;
    if (main_->videoClient.get() == video) return main_.get();
    for (uint64_t i = 0; i < others_->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(others_->objectAtIndex(i));
        if (display && display->videoClient.get() == video) return display;
    }
    return nullptr;
}

HVRemoteDisplay* HVRemoteConnectionHVPDisplaySet::forID(int32_t displayID) const
{
    if (main_->displayID == displayID) return main_.get();
    for (uint64_t i = 0; i < others_->count(); ++i) {
        HVRemoteDisplay* display = YCastPtr<HVRemoteDisplay>(others_->objectAtIndex(i));
        if (display && display->displayID == displayID) return display;
    }
    return nullptr;
}
