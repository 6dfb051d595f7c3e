// Fuzzes the drdynvc PDU reader: the input is a run of PDUs, each a 1-byte length followed by
// that many bytes, fed to a manager whose one plugin listens to "a" and reads every message.
// The manager's answers go nowhere (no static channel is connected).

#include "RDP/channels/HVWTSListenerCallback.h"
#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPDRDynVCPlugin.h"
#include "RDP/channels/RDPDynVC.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdint>

namespace {

class RDPDynVCFuzzPlugin : public YObject,
                           public HVWTSPlugin,
                           public HVWTSListenerCallback,
                           public HVWTSVirtualChannelCallback {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPDynVCFuzzPlugin"; }
    YSmartPtr<YString> GetName() override { return YStr("fuzz"); }
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override
    {
        return manager->CreateListener("a", 0, this, nullptr);
    }
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override { return 0; }
    uint32_t OnNewChannelConnection(HVWTSVirtualChannel*, uint8_t*, int32_t*, HVWTSVirtualChannelCallback** callback) override
    {
        *callback = this;
        return 0;
    }
    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override
    {
        // Every delivered byte must be readable.
        for (uint32_t i = 0; i < size; ++i) sum += bytes[i];
        return 0;
    }
    uint32_t OnOpen() override { return 0; }
    uint32_t OnClose() override { return 0; }
    uint64_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<RDPDynVCFuzzPlugin> wts = YMake<RDPDynVCFuzzPlugin>();
    YSmartPtr<RDPDRDynVCPlugin> plugin = YMake<RDPDRDynVCPlugin>(nullptr, std::vector<YSmartPtr<HVWTSPlugin>>{});
    YSmartPtr<RDPDynVC> dynVC = YMake<RDPDynVC>(plugin.get());
    dynVC->loadPlugins({YSmartPtr<HVWTSPlugin>(wts.get())});
    dynVC->connecting();
    size_t at = 0;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        YSmartPtr<wStream> pdu = YMake<wStream>();
        pdu->initWithCapacity(length);
        ws_put_bytes(pdu.get(), data + at, length);
        ws_set_length(pdu.get(), length);
        ws_to_start(pdu.get());
        dynVC->receive(pdu);
        at += length;
    }
    return 0;
}
