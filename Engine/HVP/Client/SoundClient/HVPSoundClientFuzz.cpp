// Hands arbitrary bytes to the sound client as channel messages (each a 16-bit little-endian
// length and that many bytes) after formats it plays (PCM and Opus), so that every sound message
// decoder (formats, samples with their media types and attachments, training, errors) runs over
// bytes that claim any count or length, and the playback thread builds pipelines and plays what
// decodes into a recording output.
#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClientTestSupport.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YMutableData.h"

#include <cstddef>
#include <cstdint>

namespace {

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YClassFactory* factory = hvp_sound_test::makeFactory().detach();
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, factory);
    YSmartPtr<YMutableArray> formats = YMake<YMutableArray>();
    formats->addObject(YMediaType::pcmType(2, 48000, 16).get());
    YSmartPtr<YMutableMediaType> opus = YMutableMediaType::audioType(kYMediaFormatOpus);
    opus->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    opus->setIntAttribute(kYMediaAttributeChannels, 2);
    formats->addObject(opus.get());
    HVPSoundMessageServerFormats offer(formats.get());
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    offer.encodeWithEncoder(encoder.get());
    hvp_channel_fuzz::deliver(sound.get(), static_cast<const uint8_t*>(encoder->data()->bytes()), encoder->data()->length());
    hvp_channel_fuzz::deliverAll(sound.get(), data, size);
    sound->stop();
    return 0;
}
