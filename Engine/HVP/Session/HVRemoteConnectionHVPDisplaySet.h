#pragma once
// The remote displays an HVP session shows: its main display (made once, kept for the session's
// life) and the further ones the agent's layout brings, found by their video client or display
// id, and whether the main display's layout arrived while the channels were being opened (one of
// the answers the session waits for before its channels count as ready). The session's mutex
// guards it.

#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstdint>

class HVPVideoClient;
class YArray;

class HVRemoteConnectionHVPDisplaySet {
public:
    explicit HVRemoteConnectionHVPDisplaySet(int32_t pixelFormat);
    ~HVRemoteConnectionHVPDisplaySet();

    HVRemoteDisplay* main() const { return main_.get(); }
    YSmartPtr<HVRemoteDisplay> mainReference() const { return main_; }
    // The further displays, HVRemoteDisplay each.
    YMutableArray* others() const { return others_.get(); }
    YSmartPtr<YArray> othersCopy() const;

    // The display the client streams, or null (also for a null client).
    HVRemoteDisplay* forVideoClient(const HVPVideoClient* video) const;
    // The main display first, then the others.
    HVRemoteDisplay* forID(int32_t displayID) const;

    // A new connection waits for the main display's layout again.
    void reset() { layoutSeenAtStart_ = false; }
    void markLayoutSeenAtStart() { layoutSeenAtStart_ = true; }
    bool isLayoutSeenAtStart() const { return layoutSeenAtStart_; }

private:
    YSmartPtr<HVRemoteDisplay> main_;
    YSmartPtr<YMutableArray> others_;
    bool layoutSeenAtStart_ = false;
};
