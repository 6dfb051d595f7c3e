#pragma once
// The video channel ("VIDEO") of one remote display. It introduces itself, answers the agent's
// information with the codecs and limits it decodes, and queues what the agent sends for its
// video thread ("HVPVideoClient", started by the first display information). The thread hands
// display layouts, stream changes, frames and the remote cursor to the session as events; after
// display information, start video, a media type and the first frame of a stream it waits for the
// session's go-ahead (sendStartVideo, setOutput or resume). Frames are decoded by a video decoder
// into a video layer, by a tile decoder into the framebuffer layer, or go to the video output as
// they are; frames that ask for it are acknowledged. A 32-slot cache keeps cursor images.
//
// The go-ahead is a count the thread waits on in a loop, so a spurious wake-up never lets it on
// early and a go-ahead given while it does not wait has no effect.
//
// In playback (startRecorded) the recorded messages arrive from the recording's reader, which is
// held back to one frame ahead of the video thread; nothing is sent.
//
// Its parts own their state, all guarded by the client's mutex: the thread with its queue, waits
// and stop (HVPVideoClientThread), the codecs offered and the video decoder chosen
// (HVPVideoClientCodecs), the renderer, video output and layer shown (HVPVideoClientOutput), the
// frames' timing (HVPVideoClientStatistics) and the cursor images (HVPVideoClientCursorCache).
// The client keeps the events, the stream being decoded and what a recording needs.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientCodecs.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientCursorCache.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientOutput.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientStatistics.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientStreamInfo.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClientThread.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoDisplaySetup.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoFrameStatistics.h"

#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>
#include <vector>

class HVPVideoMessage;
class HVPVideoMessageFrameData;
class YMediaSample;
class YMediaType;

class HVPVideoClient : public HVPClientModule {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kCursorSlots = HVPVideoClientCursorCache::kSlots;
    static constexpr int64_t kProtocolVersion = 2;
    static constexpr YResult kNoDecoder = -10120;

    HVPVideoClient(bool disableHardwareDecoding, bool additionalDisplay);
    ~HVPVideoClient() override;
    void* cast(YClassName name) const override;

    // The events (each fired with the mutex held; after the first four the thread waits).
    YCallback<HVPVideoClient*, HVPVideoDisplaySetup*> displayInfoCallback;
    YCallback<HVPVideoClient*, uint32_t> startVideoCallback;
    YCallback<bool> stateChangeCallback;
    YCallback<HVPVideoClient*, YMediaType*> mediaTypeCallback;
    YCallback<HVPVideoClient*> newFrameCallback;
    YCallback<HVPVideoClient*, double, double> cursorLocationCallback;
    YCallback<HVPVideoClient*, YBitmap*, int64_t, int64_t, double> cursorImageCallback;
    YCallback<HVPVideoClient*, bool> cursorVisibilityCallback;
    YCallback<HVPVideoClient*, bool, bool> lockScreenStatusCallback;
    YCallback<HVPVideoClient*> beepCallback;

    YResult start(HVPTransportSrc* source, HVPTransportDest* destination, HVPSettings* settings);
    YResult startRecorded(HVPTransportSrc* source, int64_t channel);
    void stop();

    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    void channelClosed() override;
    // One message of the channel, with the mutex held once by the base's receiveData: a
    // recording's reader waits in it (for the video thread) with that one hold released.
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;

    YResult sendStartVideo(RFBFramebuffer* framebuffer, uint32_t displayID, int64_t physicalWidth,
                           int64_t physicalHeight, int64_t quality, YIntRect logicalRect,
                           MHVPRenderer* renderer);
    YResult setOutput(RFBFramebuffer* framebuffer, MHVPRenderer* renderer);
    void resume();
    void setScreenSize(int64_t width, int64_t height);
    void setDisplayMode(uint32_t displayID, uint32_t modeID);
    YResult lockScreen(uint8_t lock, YString* text);
    void recordCursorLocation(double x, double y);
    void setDisplayRect(YIntRect rect);

    std::vector<int64_t> serverFormats();
    std::vector<int64_t> serverFeatures();
    HVPVideoFrameStatistics frameStatistics();
    YSmartPtr<YString> decoderName();
    double framesPerSecond();
    YIntSize contentSize();
    // The layer shown (video, else framebuffer), forgotten here but left in the renderer.
    YSmartPtr<HVPLayer> takeLayer();
    void removeLayers();
    bool hasVideoThread();
    // Frames received and not yet taken by the video thread.
    size_t pendingFrameCount();
    // Until the video thread has handled every queued message (or is gone, or the client stopped).
    void waitUntilQueueEmpty();

private:
    YResult sendVideoMessage(MDataCoding* message);
    void recordMessageLocked(MDataCoding* message);
    YResult sendClientInfoLocked();
    YResult decodeAndQueueLocked(uint8_t type, MDataDecoder* decoder);
    void acknowledgeLocked(HVPVideoMessageFrameData* frame, const HVPVideoFrameRecord& record);

    // The video thread (HVPVideoClientLoop.cpp).
    void videoLoop();
    YResult handleQueuedLocked(HVPVideoMessage* message, bool* leave);
    YResult handleCursorLocked(HVPVideoMessage* message);
    YResult processFrameLocked(HVPVideoMessageFrameData* frame, bool* leave);
    YResult decodeFrameLocked(HVPVideoMessageFrameData* frame, YMediaSample* sample,
                              const HVPVideoFrameRecord& record, int64_t* decodingDelay, bool* leave);
    // Whether the stream's tile decoder, if any, holds a whole picture.
    bool isPictureWholeLocked() const;

    // Streams (HVPVideoClientStream.cpp).
    YResult newStreamLocked(YMediaType* type);
    YResult useTileDecoderLocked(YMediaType* type, HVPDecoder* reusable);

    bool playback_ = false;
    YSmartPtr<YBinaryEncoder> recordingEncoder_;
    YSmartPtr<HVPVideoClientStreamInfo> stream_;
    // The text the error event carries for the failure that ends the thread, if it has one.
    YSmartPtr<YString> failureDetail_;
    HVPVideoClientThread videoThread_;
    HVPVideoClientCodecs codecs_;
    HVPVideoClientOutput output_;
    HVPVideoClientStatistics statistics_;
    HVPVideoClientCursorCache cursors_;
};
