// Dynamic channel messages against memcpy of the same 4 MiB: writeData cutting the message into
// PDUs of at most 1600 bytes (queued and handed to the stack's channel send, which drops them),
// and the same PDUs reassembled into the whole message for a plugin. Compare the times pairwise.

#include "RDP/channels/HVWTSListenerCallback.h"
#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/HVWTSVirtualChannelCallback.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPDRDynVCPlugin.h"
#include "RDP/channels/RDPDynVC.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RecordingRDPOps.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kRDPDynVCBenchBytes = 4u << 20;

// A global because the sender is a plain function with no argument for the caller's own data.
// While it is null, PDUs are dropped; otherwise each one is copied into the vector it points to.
std::vector<std::vector<uint8_t>>* rdpDynVCBenchCapture = nullptr;

bool rdpDynVCBenchSender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
{
    if (rdpDynVCBenchCapture) rdpDynVCBenchCapture->emplace_back(data, data + length);
    // Reports success even for a dropped PDU, so the stack carries on as if it had been sent.
    return true;
}

// Listens to "bench" and takes each whole message.
class RDPDynVCBenchPlugin : public YObject,
                            public HVWTSPlugin,
                            public HVWTSListenerCallback,
                            public HVWTSVirtualChannelCallback {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "RDPDynVCBenchPlugin"; }
    YSmartPtr<YString> GetName() override { return YStr("bench"); }
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override
    {
        // The name must equal the one in the create request that the session feeds in, or channel
        // 5 won't reach this listener.
        return manager->CreateListener("bench", 0, this, nullptr);
    }
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    uint32_t Terminated() override { return 0; }
    // Accepts the channel by returning the plugin itself as its callback, so the data of every
    // channel ends up in the one received counter.
    uint32_t OnNewChannelConnection(HVWTSVirtualChannel*, uint8_t*, int32_t*, HVWTSVirtualChannelCallback** callback) override
    {
        *callback = this;
        return 0;
    }
    uint32_t OnDataReceived(uint32_t size, const uint8_t* bytes) override
    {
        // Only adds up sizes, which keeps the plugin's own cost out of the result while still
        // letting the benchmark detect missing bytes.
        received += size;
        benchmark::DoNotOptimize(bytes);
        return 0;
    }
    uint32_t OnOpen() override { return 0; }
    uint32_t OnClose() override { return 0; }
    uint64_t received = 0;
};

// A connected drdynvc channel with channel 5 open to the bench plugin.
struct RDPDynVCBenchSession {
    RDPDynVCBenchSession()
    {
        instance = YMake<rdpInstance>();
        ops = YMake<halvane::test::rdp::RecordingRDPOps>();
        instance->ops = ops.get();
        rdp_context_new(instance.get());
        instance->channelSender = rdpDynVCBenchSender;
        receiver = YMake<RDPDynVCBenchPlugin>();
        chanMan = YMake<RDPChanMan>();
        plugin = YMake<RDPDRDynVCPlugin>(instance.get(), std::vector<YSmartPtr<HVWTSPlugin>>{YSmartPtr<HVWTSPlugin>(receiver.get())});
        rdpClientSettings* settings = instance->context->settings;
        chanMan->loadPlugin(settings, plugin.get());
        // No server is there to assign the channel number, so it is set by hand. It must match the
        // number given to receiveData below.
        settings->staticChannels[0].channelId = 1004;
        chanMan->postConnect(instance.get());
        // Asks for channel 5 under the null-terminated name "bench", 8 bytes in all. It fits in
        // one chunk, so the chunk size and the total size passed below are the same, and the flags
        // value 3 marks it as both first and last.
        const uint8_t create[] = {0x10, 5, 'b', 'e', 'n', 'c', 'h', 0};
        chanMan->receiveData(instance.get(), 1004, create, sizeof create, 3, sizeof create);
        // Lets the manager process what the create has queued, so the channel is open before a
        // benchmark writes to it.
        chanMan->checkFileDescriptor(instance.get());
    }
    ~RDPDynVCBenchSession()
    {
        // The channels are closed while the instance still has its context, which is freed only
        // afterwards.
        chanMan->close(instance.get());
        rdp_context_free(instance.get());
    }
    YSmartPtr<rdpInstance> instance;
    YSmartPtr<halvane::test::rdp::RecordingRDPOps> ops;
    YSmartPtr<RDPDynVCBenchPlugin> receiver;
    YSmartPtr<RDPChanMan> chanMan;
    YSmartPtr<RDPDRDynVCPlugin> plugin;
};

const std::vector<uint8_t>& rdpDynVCBenchMessage()
{
    static const std::vector<uint8_t> message = [] {
        std::vector<uint8_t> m(kRDPDynVCBenchBytes);
        // The first term alone would repeat every 256 bytes. The shift adds one more every 512
        // bytes, so byte 0 is 0 and byte 512 is 1, and the pattern repeats only after 131072
        // bytes.
        for (size_t i = 0; i < m.size(); ++i) m[i] = uint8_t(i * 131 + (i >> 9));
        return m;
    }();
    return message;
}

void BM_WriteData_DynVC(benchmark::State& state)
{
    RDPDynVCBenchSession session;
    const std::vector<uint8_t>& message = rdpDynVCBenchMessage();
    for (auto _ : state) {
        session.plugin->dynVC()->writeData(5, message.data(), uint32_t(message.size()));
        // Drains the queue in the same iteration, so the sending is timed with the cutting and
        // PDUs don't pile up from one iteration to the next.
        session.chanMan->checkFileDescriptor(session.instance.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(BM_WriteData_DynVC)->Unit(benchmark::kMicrosecond);

void BM_Reassemble_DynVC(benchmark::State& state)
{
    RDPDynVCBenchSession session;
    const std::vector<uint8_t>& message = rdpDynVCBenchMessage();
    std::vector<std::vector<uint8_t>> pdus;
    // Set only after the session is built, so anything sent during setup is not among the PDUs,
    // and cleared again before the timed loop. At 1600 bytes at most, the 4194304-byte message
    // gives at least 2622 PDUs.
    rdpDynVCBenchCapture = &pdus;
    session.plugin->dynVC()->writeData(5, message.data(), uint32_t(message.size()));
    session.chanMan->checkFileDescriptor(session.instance.get());
    rdpDynVCBenchCapture = nullptr;
    std::vector<YSmartPtr<wStream>> streams;
    for (std::vector<uint8_t>& pdu : pdus) {
        YSmartPtr<wStream> s = YMake<wStream>();
        // The streams are set up over the captured buffers, so pdus must stay unchanged while they
        // are in use. It is declared first and so outlives them.
        s->initWithBuffer(pdu.data(), pdu.size(), false);
        streams.push_back(s);
    }
    RDPDynVC* dynVC = session.plugin->dynVC();
    for (auto _ : state)
        for (const YSmartPtr<wStream>& s : streams) {
            // Receiving moves the stream's position forward, so each one is rewound before it is
            // replayed. The PDUs go in their original order and form one complete message per
            // iteration.
            ws_to_start(s.get());
            dynVC->receive(s);
        }
    // The session is new, so the counter began at zero and must now be exactly 4194304 for each
    // iteration. Otherwise the speed would be reported for messages that never arrived whole.
    if (session.receiver->received != uint64_t(state.iterations()) * message.size()) state.SkipWithError("lost bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(BM_Reassemble_DynVC)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& message = rdpDynVCBenchMessage();
    std::vector<uint8_t> target(message.size());
    for (auto _ : state) {
        std::memcpy(target.data(), message.data(), message.size());
        benchmark::DoNotOptimize(target.data());
        // Forces the copy to be treated as visible in memory, so it can't be dropped as a write
        // that nobody reads.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(BM_Memcpy_Reference)->Unit(benchmark::kMicrosecond);

} // namespace
