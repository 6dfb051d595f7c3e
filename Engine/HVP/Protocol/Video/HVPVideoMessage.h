#pragma once
// The messages of the video channel (field 0 the type, the fields from field 1). Those whose
// class names begin "HVPVideoMessage" print their coding failures with the video source.

#include "Engine/HVP/Protocol/HVPChannelMessage.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

#include <cstdint>

enum HVPVideoMessageType : uint8_t {
    kHVPVideoClientHello = 0,
    kHVPVideoServerInfo = 1,
    kHVPVideoClientInfo = 2,
    kHVPVideoDisplayInfo = 3,
    kHVPVideoStartVideo = 4,
    kHVPVideoMediaType = 6,
    kHVPVideoFrameData = 7,
    kHVPVideoFrameAck = 8,
    kHVPVideoError = 9,
    kHVPVideoWindowList = 11,
    kHVPVideoLockScreen = 12,
    kHVPVideoLockScreenStatus = 13,
    kHVPVideoFrameMarker = 14,
    kHVPVideoCursorLocation = 15,
    kHVPVideoNewCursorImage = 16,
    kHVPVideoUseCachedCursor = 17,
    kHVPVideoCursorVisibility = 18,
    kHVPVideoBeep = 19,
    kHVPVideoStateChange = 20,
    kHVPVideoSetScreenSize = 21,
    kHVPVideoSetDisplayMode = 30,
};

// The codec codes of the server and client information.
enum HVPVideoCodec : int64_t {
    kHVPVideoCodecRLE = 0,
    kHVPVideoCodecYVS = 1,
    kHVPVideoCodecH264 = 2,
    kHVPVideoCodecProgressive = 3,
    kHVPVideoCodecIntercodec = 4,
    kHVPVideoCodecHEVC = 5,
};

class HVPVideoMessage : public HVPChannelMessage {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    explicit HVPVideoMessage(uint8_t type) : HVPChannelMessage(type) {}
};
