// Setting up a stream of HVPVideoClient: the decoder for a media type (a video decoder whose
// pictures the output shows, else a tile decoder) and the layer it draws into.

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/MMediaSourcePull.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

namespace {
constexpr const char* kHVPVideoClientStreamTag = "HVPVideoClient";
}

YResult HVPVideoClient::newStreamLocked(YMediaType* type)
{
    YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "new stream");
    YSmartPtr<HVPDecoder> reusable = stream_ && stream_->tileDecoder && stream_->tileDecoder->isReusable() ? stream_->tileDecoder : nullptr;
    stream_ = YMake<HVPVideoClientStreamInfo>(type);
    if (videoOut_ && videoOut_->setInputType(type) >= 0) {
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "video renderer accepted direct type");
        return kYResultOK;
    }
    if (YSmartPtr<YVideoDecoder> decoder = chooseVideoDecoderLocked(type)) {
        YSmartPtr<YString> text = decoder->description();
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "video decoder found %s", text ? text->UTF8String() : "");
        MMediaSourcePull* pictures = YCastPtr<MMediaSourcePull>(decoder.get());
        YSmartPtr<YMediaType> output = pictures ? pictures->outputType() : nullptr;
        if (videoOut_ && videoOut_->setInputType(output.get()) >= 0) {
            useVideoLayerLocked();
            stream_->videoDecoder = decoder;
            stream_->newStream = true;
            return kYResultOK;
        }
        YSmartPtr<YString> outputText = output ? output->description() : nullptr;
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "but renderer does not support %s", outputText ? outputText->UTF8String() : "(null)");
    }
    return useTileDecoderLocked(type, reusable.get());
}

YSmartPtr<YVideoDecoder> HVPVideoClient::chooseVideoDecoderLocked(YMediaType* type)
{
    const bool h264Off = settingLocked("hvp.disableH264HWDec") || disableHardwareDecoding_;
    const bool hevcOff = settingLocked("hvp.disableHEVCHWDec") || disableHardwareDecoding_;
    YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "disableHWH264 %d, disableHWHEVC %d", h264Off ? 1 : 0, hevcOff ? 1 : 0);
    YSmartPtr<YVideoDecoder> hardware, software;
    const YClassFactory* factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, YVideoDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<YVideoDecoder> decoder = YCast<YVideoDecoder>(factory->createInstance(true, YVideoDecoder::kClassName, index).get());
        if (!decoder) continue;
        MHardwareCodecParams* params = YCastPtr<MHardwareCodecParams>(decoder.get());
        const bool isHardware = params && params->isHardwareSupported();
        if (isHardware && YCastPtr<MH264DecoderParams>(decoder.get()) && h264Off) {
            YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "Skipping hw decoder %s, explicitly disabled", decoder->className());
            continue;
        }
        MMediaDest* input = YCastPtr<MMediaDest>(decoder.get());
        if (!input || input->setInputType(type) < 0) continue;
        (isHardware ? hardware : software) = decoder;
    }
    return hardware ? hardware : software;
}

YResult HVPVideoClient::useTileDecoderLocked(YMediaType* type, HVPDecoder* reusable)
{
    auto adopt = [this](HVPDecoder* decoder) {
        useFrameBufferLayerLocked();
        stream_->tileDecoder = decoder;
        decoder->setFrameBufferLayer(frameBufferLayer_.get());
        stream_->newStream = true;
    };
    if (reusable && reusable->setInputType(type) >= 0) {
        adopt(reusable);
        return kYResultOK;
    }
    const YClassFactory* factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, HVPDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<HVPDecoder> decoder = YCast<HVPDecoder>(factory->createInstance(true, HVPDecoder::kClassName, index).get());
        if (decoder && decoder->setInputType(type) >= 0) adopt(decoder.get());
    }
    if (stream_->tileDecoder) return kYResultOK;
    YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "cannot find video decoder for format %d", type ? type->format() : 0);
    return kNoDecoder;
}

void HVPVideoClient::useVideoLayerLocked()
{
    if (videoLayer_ && !frameBufferLayer_) return;
    if (frameBufferLayer_ && renderer_) renderer_->removeLayer(frameBufferLayer_.get());
    frameBufferLayer_ = nullptr;
    videoLayer_ = HVGLVideoLayer::create();
    videoLayer_->setFrameRect(displayRect_);
    if (renderer_) renderer_->addLayer(videoLayer_.get());
    if (videoOut_) videoOut_->setVideoLayer(videoLayer_.get());
}

void HVPVideoClient::useFrameBufferLayerLocked()
{
    if (frameBufferLayer_ && !videoLayer_) return;
    if (videoLayer_ && renderer_) renderer_->removeLayer(videoLayer_.get());
    videoLayer_ = nullptr;
    if (videoOut_) videoOut_->setVideoLayer(nullptr);
    if (!framebuffer_) framebuffer_ = YMake<RFBFramebuffer>(0);
    frameBufferLayer_ = HVGLFrameBufferLayer::create(framebuffer_.get());
    const YIntSize size = framebuffer_->size();
    frameBufferLayer_->setContentRect(YIntRect{0, 0, size.width, size.height});
    frameBufferLayer_->setFrameRect(displayRect_);
    if (renderer_) renderer_->addLayer(frameBufferLayer_.get());
}

void HVPVideoClient::removeLayersLocked()
{
    if (!renderer_) return;
    if (videoLayer_) renderer_->removeLayer(videoLayer_.get());
    if (videoOut_) videoOut_->setVideoLayer(nullptr);
    videoLayer_ = nullptr;
    if (frameBufferLayer_) renderer_->removeLayer(frameBufferLayer_.get());
    frameBufferLayer_ = nullptr;
}
