// Setting up a stream of HVPVideoClient: the decoder for a media type (a video decoder whose
// pictures the output shows, else a tile decoder), the layer it draws into, and the name of the
// decoder in use.

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "ZoduDideruz/Media/MMediaSourcePull.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <mutex>

namespace {
constexpr const char* kHVPVideoClientStreamTag = "HVPVideoClient";
}

YResult HVPVideoClient::newStreamLocked(YMediaType* type)
{
    YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "new stream");
    // Picked up before stream_ is replaced, because the old stream information drops its reference
    // to the decoder. This reference keeps it alive until useTileDecoderLocked() has tried it on
    // the new type.
    YSmartPtr<HVPDecoder> reusable = stream_ && stream_->tileDecoder && stream_->tileDecoder->isReusable()
                                         ? stream_->tileDecoder
                                         : nullptr;
    stream_ = YMake<HVPVideoClientStreamInfo>(type);
    // A type shown directly leaves newStream false and both decoders null, so no new-frame event
    // fires for it and decoderName() returns null.
    if (output_.showsType(type)) {
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "video renderer accepted direct type");
        return kYResultOK;
    }
    if (YSmartPtr<YVideoDecoder> decoder =
            codecs_.chooseVideoDecoder(type, YClassFactory::sharedFactory().get())) {
        YSmartPtr<YString> text = decoder->description();
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "video decoder found %s",
             text ? text->UTF8String() : "");
        MMediaSourcePull* pictures = YCastPtr<MMediaSourcePull>(decoder.get());
        YSmartPtr<YMediaType> output = pictures ? pictures->outputType() : nullptr;
        // A decoder whose pictures the output can't show is never stored; it is released at the
        // end of this block and the tile decoders get their turn. The type is null here when the
        // decoder isn't an MMediaSourcePull.
        if (output_.showsType(output.get())) {
            output_.useVideoLayer();
            stream_->videoDecoder = decoder;
            stream_->newStream = true;
            return kYResultOK;
        }
        YSmartPtr<YString> outputText = output ? output->description() : nullptr;
        YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "but renderer does not support %s",
             outputText ? outputText->UTF8String() : "(null)");
    }
    return useTileDecoderLocked(type, reusable.get());
}

YResult HVPVideoClient::useTileDecoderLocked(YMediaType* type, HVPDecoder* reusable)
{
    // Runs only for a decoder that has already accepted the input type, so a refusal leaves
    // stream_ and the output's layer as they were.
    auto adopt = [this](HVPDecoder* decoder) {
        HVGLFrameBufferLayer* layer = output_.useFrameBufferLayer();
        stream_->tileDecoder = decoder;
        decoder->setFrameBufferLayer(layer);
        stream_->newStream = true;
    };
    // A tile decoder carried over from the last stream is tried first, which spares a new instance
    // when it takes the type.
    if (reusable && reusable->setInputType(type) >= 0) {
        adopt(reusable);
        return kYResultOK;
    }
    const YClassFactory* factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, HVPDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<HVPDecoder> decoder =
            YCast<HVPDecoder>(factory->createInstance(true, HVPDecoder::kClassName, index).get());
        // The factory may make no instance for an index, hence the null check.
        if (decoder && decoder->setInputType(type) >= 0) adopt(decoder.get());
    }
    if (stream_->tileDecoder) return kYResultOK;
    YLog(kHVPVideoClientStreamTag, this, kYLogLevelDebug, "cannot find video decoder for format %d",
         type ? type->format() : 0);
    // The client's test sees this result as the error event -10120, after which the video thread
    // ends.
    return kNoDecoder;
}

// Null before the first stream and for a stream without a decoder.
YSmartPtr<YString> HVPVideoClient::decoderName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!stream_) return nullptr;
    if (stream_->videoDecoder) return stream_->videoDecoder->name();
    if (stream_->tileDecoder) return stream_->tileDecoder->codecName();
    return nullptr;
}
