/*
 * Picks a video decoder from the class factory and feeds it an Annex B stream converted to
 * samples. init() chooses a decoder, decode() converts and submits, and nextFrame() pulls the
 * pictures. The first decode() with valid arguments may go through several candidates, and indices
 * already used up are remembered so that none is tried twice. Afterwards the choice is closed, and
 * a failure leaves the manager without a decoder. The converter outlives a change of decoder, so a
 * new one has to be told the stream's type separately.
 */
#include "RDP/channels/RDPGFXVideoManager.h"

#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

namespace {

constexpr const char* kRDPGFXVideoManagerTag = "HRDP.GFX";

bool rdpgfxVideoManagerIsHardware(YVideoDecoder* decoder)
{
    // A decoder without this interface counts as software.
    auto* params = YCastPtr<MHardwareCodecParams>(decoder);
    return params && params->isHardwareSupported();
}

} // namespace

const YClassName RDPGFXVideoManager::kClassName = "RDPGFXVideoManager";

void RDPGFXVideoManager::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, kRDPGFXVideoManagerName,
                                                           &RDPGFXVideoManager::create, 1);
}

YObject* RDPGFXVideoManager::create()
{
    return new RDPGFXVideoManager();
}

RDPGFXVideoManager::RDPGFXVideoManager(const YClassFactory* factory)
    : factory_(factory ? const_cast<YClassFactory*>(factory) : YClassFactory::sharedFactory().get()),
      converter_(YAnnexB2AVCCConverter::create())
{
}

RDPGFXVideoManager::~RDPGFXVideoManager() = default;

void* RDPGFXVideoManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interfaces are separate bases with addresses of their own, so the pointer is converted
    // to the base before it becomes void*.
    if (name == MRDPGFXAnnexBDecoder::kClassName)
        return const_cast<MRDPGFXAnnexBDecoder*>(static_cast<const MRDPGFXAnnexBDecoder*>(this));
    if (name == MRDPVideoDecoder::kClassName)
        return const_cast<MRDPVideoDecoder*>(static_cast<const MRDPVideoDecoder*>(this));
    return YObject::cast(name);
}

int32_t RDPGFXVideoManager::init(bool preferHardware)
{
    if (!decoder_) {
        // The first call fixes the preference; a later init() cannot change it, and does nothing
        // while there is a decoder.
        if (!initialised_) preferHardware_ = preferHardware;
        initialised_ = true;
        chooseDecoder();
    }
    return decoder_ ? 0 : -1;
}

bool RDPGFXVideoManager::taken(int64_t index) const
{
    return std::find(taken_.begin(), taken_.end(), int32_t(index)) != taken_.end();
}

void RDPGFXVideoManager::take(int64_t index, YSmartPtr<YVideoDecoder> decoder)
{
    // Marked when chosen, not when it fails, so a decoder that is dropped later is not picked
    // again.
    taken_.push_back(int32_t(index));
    decoder_ = std::move(decoder);
    needsInputType_ = true;
    YSmartPtr<YString> name = decoder_->name();
    YLog(kRDPGFXVideoManagerTag, nullptr, kYLogLevelDebug, "video decoder %s", YUTF8OrEmpty(name.get()));
}

YSmartPtr<YVideoDecoder> RDPGFXVideoManager::candidate(int64_t index) const
{
    YSmartPtr<YVideoDecoder> decoder = YVideoDecoder::create(factory_.get(), index);
    if (!decoder) return nullptr;
    // The first accepted format stays set on the decoder that is returned.
    for (int32_t format : kOutputFormats)
        if (decoder->setOutputType(YMediaType::videoType(format).get()) == 0) return decoder;
    return nullptr;
}

void RDPGFXVideoManager::chooseDecoder()
{
    // Once probing has ended this does nothing, which makes a later failure final.
    if (!probing_ || !factory_) return;
    const int64_t count = factory_->implementationCount(true, YVideoDecoder::kClassName);
    int64_t software = -1;
    for (int64_t i = 0; i < count; ++i) {
        if (taken(i)) continue;
        YSmartPtr<YVideoDecoder> decoder = candidate(i);
        if (!decoder) {
            // It takes none of the formats or cannot be made, so later rounds pass over it.
            taken_.push_back(int32_t(i));
            continue;
        }
        const bool hardware = rdpgfxVideoManagerIsHardware(decoder.get());
        // With software at index 0 and hardware at 1, a preference for hardware notes 0 and takes
        // 1. If 1 then fails, the next round finds 0 alone and falls back to it.
        if (hardware == preferHardware_) {
            take(i, std::move(decoder));
            return;
        }
        // The other kind is released and stays a candidate; a software one is kept in mind.
        if (!hardware && software < 0) software = i;
    }
    // Without the preference for hardware a hardware decoder is never taken, even if there is no
    // other.
    if (!preferHardware_ || software < 0) return;
    // The decoder seen in the loop was released, so it is made anew.
    if (YSmartPtr<YVideoDecoder> decoder = candidate(software))
        take(software, std::move(decoder));
    else
        taken_.push_back(int32_t(software));
}

int32_t RDPGFXVideoManager::decodeWithCurrent(const uint8_t* bytes, uint32_t size, int32_t width, int32_t height,
                                              bool skip)
{
    bool changed = false;
    // The software decoder wants frame-number gaps allowed: skipped pictures leave gaps.
    YSmartPtr<YMutableArray> samples =
        converter_->convertToArray(bytes, size, width, height, decoder_->isSoftware(), &changed);
    if (!samples) return -1;
    // The converter reports a change once. A replacement decoder given the same bitstream would
    // see none, so needsInputType_ makes sure it gets the type before any sample.
    if ((changed || needsInputType_) && converter_->outputType()) {
        const YResult typed = decoder_->setInputType(converter_->outputType());
        if (typed < 0) return int32_t(typed);
        needsInputType_ = false;
    }
    // Skipping comes after the type is set: the parameter sets are taken in, but no picture is
    // submitted.
    if (skip) return 0;
    // A bitstream of parameter sets alone is fine if they changed something; otherwise there was
    // nothing to decode.
    if (samples->count() == 0) return changed ? 0 : -1;
    for (uint64_t i = 0; i < samples->count(); ++i) {
        YMediaSample* sample = YCastPtr<YMediaSample>(samples->objectAtIndex(i));
        const YResult put = sample ? decoder_->putSample(sample) : -1;
        if (put < 0) return int32_t(put);
    }
    return 0;
}

int32_t RDPGFXVideoManager::decode(const uint8_t* bytes, uint32_t size, int32_t width, int32_t height, bool skip)
{
    // Refused arguments return before the loop, so they cost no decoder and do not end probing.
    if (!bytes || size == 0 || width <= 0 || height <= 0) return -1;
    int32_t result = -1;
    // Ends at the first success or when no candidate is left; each round uses up an index, so it
    // cannot go on forever.
    while (decoder_) {
        result = decodeWithCurrent(bytes, size, width, height, skip);
        if (result == 0) break;
        YSmartPtr<YString> name = decoder_->name();
        YLog(kRDPGFXVideoManagerTag, nullptr, kYLogLevelDebug, "video decoder %s failed: %d",
             YUTF8OrEmpty(name.get()), int(result));
        // Only the first call probes: a later failure leaves no decoder.
        decoder_ = nullptr;
        chooseDecoder();
    }
    // Reached on success and failure alike.
    probing_ = false;
    return decoder_ ? result : -1;
}

YSmartPtr<YMediaSample> RDPGFXVideoManager::nextFrame()
{
    return decoder_ ? decoder_->pullSample() : nullptr;
}

int32_t RDPGFXVideoManager::flush()
{
    return decoder_ ? int32_t(decoder_->flush()) : -1;
}

int32_t RDPGFXVideoManager::reset()
{
    // A reset before any decoder was chosen is no failure of the codec set.
    return decoder_ ? flush() : 0;
}
