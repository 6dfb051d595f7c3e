#pragma once
// What the video client decodes: the agent's video information, the answer the client gives it
// (the codecs offered in order, the H.264 decoder's limits, the flags) and the choice of a video
// decoder for a stream's media type, all from the implementations a class factory holds and
// from the session's settings. The client's mutex guards it; its log lines are the client's.

#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageServerInfo.h"
#include "Engine/ServerList/HVPSettings.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>
#include <vector>

class HVPVideoClientCodecs {
public:
    // `logContext` is the object the log lines name (the client).
    HVPVideoClientCodecs(const void* logContext, bool disableHardwareDecoding, bool additionalDisplay);
    ~HVPVideoClientCodecs();

    // Keeps a copy of the settings (none for null).
    void useSettings(HVPSettings* settings);

    // Decodes the agent's video information; the decoder's failure.
    YResult takeServerInfo(MDataDecoder* decoder);
    const std::vector<int64_t>& serverFormats() const { return serverInfo_.formats(); }
    const std::vector<int64_t>& serverFeatures() const { return serverInfo_.features(); }

    // The answer to the agent's information: H.264 when a decoder of the factory gives its limits
    // and "hvp.enableH264" is on, then YVS; of several H.264 decoders the smallest largest picture
    // wins, on equal widths the earlier one; flags 2 and 3 for the settings that turn hardware
    // encoding off, 4 for an additional display.
    HVPVideoMessageClientInfo::Values clientInfo(const YClassFactory* factory, int64_t cacheSlots);
    // The factory's video decoder that takes the type, a hardware one before a software one (the
    // last of each that takes it); a hardware H.264 decoder is skipped while hardware decoding is
    // off (by the settings or for the whole client). Null when none takes it.
    YSmartPtr<YVideoDecoder> chooseVideoDecoder(YMediaType* type, const YClassFactory* factory) const;

private:
    bool setting(const char* key) const;

    const void* logContext_;
    YSmartPtr<RFBServerSettings> settings_;
    bool disableHardwareDecoding_;
    bool additionalDisplay_;
    bool serverInfoReceived_ = false;
    HVPVideoMessageServerInfo serverInfo_;
    bool h264Present_ = false;
    YIntSize h264Size_;
    bool hevcPresent_ = false;
    YIntSize hevcSize_;
};
