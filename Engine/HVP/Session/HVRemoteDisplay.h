#pragma once
// One remote display as the HVP session shows it: the display's id (-1 until known), whether it
// is the session's main display, its framebuffer (made once, kept for the display's life) and the
// video client that streams it, with the stream's three steps: a layout arrived, video was asked
// for, a frame came since.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVPVideoClient;
class RFBFramebuffer;

class HVRemoteDisplay : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVRemoteDisplay(bool main, int32_t pixelFormat);
    ~HVRemoteDisplay() override;
    void* cast(YClassName name) const override;

    int32_t displayID = -1;
    const bool main;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVPVideoClient> videoClient;
    bool hasLayout = false;
    bool videoStarted = false;
    bool frameReceived = false;
};
