// Fuzzes the audio input channel's reading of server messages: the input is split into messages
// at each 2-byte length given before it. A stand-in capture device lists and takes PCM formats,
// so formats, opens and format changes all reach their handling; what the channel writes is
// dropped.

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/RDPAudinChannelCallback.h"
#include "RDP/channels/RDPAudinPlugin.h"

#include "ZoduDideruz/Media/YAudioIn.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstdint>
#include <vector>

namespace {

class RDPAudinChannelCallbackFuzzInput : public YAudioIn {
public:
    static YObject* make() { return new RDPAudinChannelCallbackFuzzInput(); }
    YClassName className() const override { return "RDPAudinChannelCallbackFuzzInput"; }
    YSmartPtr<YArray> supportedTypes() const override
    {
        YSmartPtr<YMutableArray> types = YMutableArray::array();
        types->addObject(YMediaType::pcmType(2, 44100, 16).get());
        types->addObject(YMediaType::pcmType(1, 22050, 16).get());
        return types;
    }
    YResult setMediaType(YMediaType* type) override { return type && type->format() == kYMediaFormatPCM ? 0 : -1; }
    YResult setState(int32_t) override { return 0; }
};

class RDPAudinChannelCallbackFuzzChannel : public YObject, public HVWTSVirtualChannel {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPAudinChannelCallbackFuzzChannel"; }
    uint32_t Write(uint32_t, const uint8_t*, void*) override { return 0; }
    uint32_t Close() override { return 1; }
    uint32_t GetChannelId() override { return 5; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YSmartPtr<YClassFactory> factory = [] {
        YSmartPtr<YClassFactory> made = YMake<YClassFactory>();
        made->registerImplementation("RDPAudinChannelCallbackFuzzInput", YAudioIn::kClassName,
                                     RDPAudinChannelCallbackFuzzInput::make, 1);
        return made;
    }();
    static YSmartPtr<RDPAudinChannelCallbackFuzzChannel> channel = YMake<RDPAudinChannelCallbackFuzzChannel>();
    YSmartPtr<RDPAudinPlugin> plugin = YMake<RDPAudinPlugin>(factory.get());
    YSmartPtr<RDPAudinChannelCallback> callback = YMake<RDPAudinChannelCallback>(plugin.get(), nullptr, channel.get());
    size_t at = 0;
    while (size - at >= 2) {
        size_t length = size_t(data[at] | data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        // An exact-size copy, so that a read past the message is a read past the allocation.
        std::vector<uint8_t> message(data + at, data + at + length);
        callback->OnDataReceived(uint32_t(message.size()), message.empty() ? nullptr : message.data());
        at += length;
    }
    callback->OnClose();
    return 0;
}
