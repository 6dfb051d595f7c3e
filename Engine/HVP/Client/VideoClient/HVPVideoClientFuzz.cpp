// Hands arbitrary bytes to the video client as channel messages (each a 16-bit little-endian length and
// that many bytes), after a display information that starts the video thread, so that every video message
// decoder (displays and their modes, media types, samples, window lists, cursor bitmaps) runs over
// bytes that claim any count, size or length, and the thread handles what decodes: the cursor
// cache with any slot, frames before or after any media type, a YVS stream of the fuzzer's frames.
// The session's stand-in gives every go-ahead at once.
#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstddef>
#include <cstdint>

namespace {

class HVPVideoClientFuzzSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void onDisplays(HVPVideoClient* client, HVPVideoDisplaySetup*) { client->setOutput(framebuffer.get(), renderer); }
    void onStartVideo(HVPVideoClient* client, uint32_t) { client->resume(); }
    void onMediaType(HVPVideoClient* client, YMediaType*) { client->resume(); }
    void onNewFrame(HVPVideoClient* client) { client->resume(); }
    HVPVideoClientFuzzSession() { framebuffer->setInternalFormat(kYBitmapFormatRGBA32); }
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<YObject> rendererObject = YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName);
    MHVPRenderer* renderer = YCastPtr<MHVPRenderer>(rendererObject.get());
};
const YClassName HVPVideoClientFuzzSession::kClassName = "HVPVideoClientFuzzSession";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    // One session for every input: the renderer is the costly part.
    static HVPVideoClientFuzzSession* session = YMake<HVPVideoClientFuzzSession>().detach();
    video->displayInfoCallback.addSynchronous(session, &HVPVideoClientFuzzSession::onDisplays);
    video->startVideoCallback.addSynchronous(session, &HVPVideoClientFuzzSession::onStartVideo);
    video->mediaTypeCallback.addSynchronous(session, &HVPVideoClientFuzzSession::onMediaType);
    video->newFrameCallback.addSynchronous(session, &HVPVideoClientFuzzSession::onNewFrame);
    HVPVideoMessageDisplayInfo layout(1, YIntRect{0, 0, 64, 64}, YIntRect{0, 0, 64, 64}, nullptr, false);
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    layout.encodeWithEncoder(encoder.get());
    hvp_channel_fuzz::deliver(video.get(), static_cast<const uint8_t*>(encoder->data()->bytes()), encoder->data()->length());
    hvp_channel_fuzz::deliverAll(video.get(), data, size);
    video->waitUntilQueueEmpty();
    video->stop();
    return 0;
}
