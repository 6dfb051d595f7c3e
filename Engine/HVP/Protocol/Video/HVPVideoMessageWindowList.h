#pragma once
// The remote windows that go with the video (1, a window list); the client does not act on it.

#include "Engine/HVP/Protocol/Video/HVPVideoMessage.h"

#include "ZoduDideruz/Media/YSampleWindowList.h"

class HVPVideoMessageWindowList : public HVPVideoMessage {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoMessageWindowList(YSampleWindowList* windows = nullptr) : HVPVideoMessage(kHVPVideoWindowList), windows_(windows) {}
    YSampleWindowList* windows() const { return windows_.get(); }
    void* cast(YClassName name) const override;

protected:
    YResult encodeFields(MDataEncoder* encoder) override;
    YResult decodeFields(MDataDecoder* decoder) override;

private:
    YSmartPtr<YSampleWindowList> windows_;
};
