// Fuzzes the audio output channel's reading of server PDUs: the input is split into PDUs at each
// 2-byte length given before it. A stand-in output that plays PCM 44100 Hz stereo takes the wave
// blocks, so format lists, wave information and wave data all reach their handling. The channel
// has no plugin, so what it would send is dropped.

#include "RDP/channels/RDPSoundChannel.h"

#include "RDP/portability/wStream.h"

#include "ZoduDideruz/Media/YAudioOut.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <cstdint>

namespace {

class RDPSoundChannelFuzzOutput : public YAudioOut {
public:
    static YObject* make() { return new RDPSoundChannelFuzzOutput(); }
    YClassName className() const override { return "RDPSoundChannelFuzzOutput"; }
    YResult isReady() const override { return 0; }
    double bufferedDuration() const override { return 0.05; }
    int32_t state() const override { return state_; }
    YResult setState(int32_t state) override
    {
        state_ = state;
        return 0;
    }
    YResult setInputType(YMediaType*) override { return 0; }
    YResult putSample(YMediaSample*) override { return 0; }

private:
    int32_t state_ = kStateStop;
};

void rdpSoundChannelFuzzFeed(RDPSoundChannel* channel, const uint8_t* data, size_t size)
{
    YSmartPtr<wStream> stream = YMake<wStream>();
    // An exact-size buffer, so that a read past the PDU is a read past the allocation.
    if (!stream->initWithCapacity(size ? size : 1)) return;
    ws_put_bytes(stream.get(), data, size);
    ws_set_length(stream.get(), size);
    channel->receivePDU(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YSmartPtr<YClassFactory> factory = [] {
        YSmartPtr<YClassFactory> made = YMake<YClassFactory>();
        made->registerImplementation("RDPSoundChannelFuzzOutput", YAudioOut::kClassName,
                                     RDPSoundChannelFuzzOutput::make, 1);
        return made;
    }();
    YSmartPtr<RDPSoundChannel> channel = YMake<RDPSoundChannel>(nullptr, 0, factory.get());
    channel->connecting();
    size_t at = 0;
    while (size - at >= 2) {
        size_t length = size_t(data[at] | data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        rdpSoundChannelFuzzFeed(channel.get(), data + at, length);
        channel->tick();
        at += length;
    }
    return 0;
}
