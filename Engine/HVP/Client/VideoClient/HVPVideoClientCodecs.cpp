/*
 * Works out what the client can decode by creating the video decoders a class factory holds and
 * asking them, with the session's settings as switches. One pass gathers H.264 limits for the
 * answer to the agent; a later pass offers a stream's media type to the candidates and returns one
 * that accepted it. Both read the settings copy, so it has to be handed over first: until then
 * each switch reads as off. Nothing here locks, so callers hold the client's mutex.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientCodecs.h"

#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/MHardwareCodecParams.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {
constexpr const char* kHVPVideoClientCodecsTag = "HVPVideoClient";
} // namespace

HVPVideoClientCodecs::HVPVideoClientCodecs(const void* logContext, bool disableHardwareDecoding,
                                           bool additionalDisplay)
    : logContext_(logContext), disableHardwareDecoding_(disableHardwareDecoding),
      additionalDisplay_(additionalDisplay)
{
}

HVPVideoClientCodecs::~HVPVideoClientCodecs() = default;

void HVPVideoClientCodecs::useSettings(HVPSettings* settings)
{
    // A copy of its own: the session's entry changes on the main thread (the clipboard's
    // capabilities, live settings) while the client reads it on the transport's thread.
    settings_ = settings ? RFBServerSettings::copyOf(settings) : nullptr;
}

YResult HVPVideoClientCodecs::takeServerInfo(MDataDecoder* decoder)
{
    const YResult result = serverInfo_.decodeWithDecoder(decoder);
    if (result < 0) return result;
    serverInfoReceived_ = true;
    return result;
}

bool HVPVideoClientCodecs::setting(const char* key) const
{
    // Without settings every key reads as false, which turns the "enable" keys off and leaves the
    // "disable" keys without effect.
    return settings_ && settings_->boolForKey(YStr(key).get());
}

HVPVideoMessageClientInfo::Values HVPVideoClientCodecs::clientInfo(const YClassFactory* factory,
                                                                   int64_t cacheSlots)
{
    HVPVideoMessageClientInfo::Values values;
    const int64_t count = factory->implementationCount(true, YVideoDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        // The instance exists only to be queried and is released at the end of the turn; one that
        // can't be created or has no H.264 parameters is passed over.
        YSmartPtr<YObject> decoder = factory->createInstance(true, YVideoDecoder::kClassName, index);
        MH264DecoderParams* params = decoder ? YCastPtr<MH264DecoderParams>(decoder.get()) : nullptr;
        if (!params) continue;
        h264Present_ = true;
        int32_t profile = 0, level = 0;
        YIntSize size;
        params->profileLevel(&profile, &level);
        params->maxSize(&size);
        // The smallest limit wins; on equal widths the earlier decoder.
        if (h264Size_.width == 0 || h264Size_.width > size.width) {
            h264Size_ = size;
            values.h264Profile = profile;
            values.h264Level = level;
        }
    }
    if (h264Present_ && setting("hvp.enableH264")) values.codecs.push_back(kHVPVideoCodecH264);
    if (hevcPresent_ && setting("hvp.enableHEVC")) values.codecs.push_back(kHVPVideoCodecHEVC);
    // YVS depends on no setting or decoder, so the list is never empty; it comes last, after the
    // codecs that have to be enabled.
    values.codecs.push_back(kHVPVideoCodecYVS);
    if (setting("hvp.disableH264HWEnc")) values.flags.push_back(2);
    if (setting("hvp.disableHEVCHWEnc")) values.flags.push_back(3);
    if (additionalDisplay_) values.flags.push_back(4);
    YLog(kHVPVideoClientCodecsTag, logContext_, kYLogLevelDebug, "max h264 res %d:%d", int(h264Size_.width),
         int(h264Size_.height));
    YLog(kHVPVideoClientCodecsTag, logContext_, kYLogLevelDebug, "max HEVC res %d:%d", int(hevcSize_.width),
         int(hevcSize_.height));
    // The limits are filled in even when the settings keep H.264 out of the codec list; with no
    // H.264 decoder they stay 0x0.
    values.h264Width = int32_t(h264Size_.width);
    values.h264Height = int32_t(h264Size_.height);
    values.hevcWidth = int32_t(hevcSize_.width);
    values.hevcHeight = int32_t(hevcSize_.height);
    values.cacheSlots = cacheSlots;
    return values;
}

YSmartPtr<YVideoDecoder> HVPVideoClientCodecs::chooseVideoDecoder(YMediaType* type,
                                                                  const YClassFactory* factory) const
{
    const bool h264Off = setting("hvp.disableH264HWDec") || disableHardwareDecoding_;
    const bool hevcOff = setting("hvp.disableHEVCHWDec") || disableHardwareDecoding_;
    YLog(kHVPVideoClientCodecsTag, logContext_, kYLogLevelDebug, "disableHWH264 %d, disableHWHEVC %d",
         h264Off ? 1 : 0, hevcOff ? 1 : 0);
    YSmartPtr<YVideoDecoder> hardware, software;
    const int64_t count = factory->implementationCount(true, YVideoDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<YVideoDecoder> decoder =
            YCast<YVideoDecoder>(factory->createInstance(true, YVideoDecoder::kClassName, index).get());
        if (!decoder) continue;
        MHardwareCodecParams* params = YCastPtr<MHardwareCodecParams>(decoder.get());
        // A decoder without hardware parameters counts as software.
        const bool isHardware = params && params->isHardwareSupported();
        // Tested before the type is offered, so a skipped decoder is never given it. Hardware
        // decoders without H.264 parameters stay candidates even while hardware decoding is off.
        if (isHardware && YCastPtr<MH264DecoderParams>(decoder.get()) && h264Off) {
            YLog(kHVPVideoClientCodecsTag, logContext_, kYLogLevelDebug,
                 "Skipping hw decoder %s, explicitly disabled", decoder->className());
            continue;
        }
        MMediaDest* input = YCastPtr<MMediaDest>(decoder.get());
        // Accepting the type is the test itself, so the decoder returned already has its input
        // type set. A later match overwrites an earlier one of the same kind.
        if (!input || input->setInputType(type) < 0) continue;
        (isHardware ? hardware : software) = decoder;
    }
    return hardware ? hardware : software;
}
