// Fuzzes the gateway packets of both phases: the bytes as the out channel of the tunnel set-up
// (each packet checked and dispatched by the state it meets, the answers written to memory), one
// packet handed to the dispatch at every state, and the bytes as the data phase's stream, read in
// pieces of the sizes the first byte picks.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstdint>
#include <vector>

namespace {

YSmartPtr<rdpRdg> fuzzedGateway(rdpCore* core, const uint8_t* data, size_t size)
{
    YSmartPtr<rdpRdg> rdg = rdg_create(core->transport);
    if (!rdg) return nullptr;
    YSmartPtr<YDataInputStream> source = YDataInputStream::inputStreamWithBytes(data, size);
    YSmartPtr<YOutputStream> sink = YOutputStream::outputStreamWithData(YMutableData::data().get());
    rdg_use_channels(rdg.get(), source.get(), sink.get());
    return rdg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 17) return 0;
    YSmartPtr<rdpInstance> instance = YMake<rdpInstance>();
    if (!rdp_context_new(instance.get())) return 0;
    rdpCore* core = instance->context->core;

    if (YSmartPtr<rdpRdg> rdg = fuzzedGateway(core, data + 1, size - 1)) {
        rdg->state = kRdgInAuthorized;
        rdg_run_setup(rdg.get(), 1.0);
    }
    for (int32_t state = kRdgHandshakeSent; state <= kRdgOpened; ++state) {
        YSmartPtr<rdpRdg> rdg = fuzzedGateway(core, nullptr, 0);
        if (!rdg) break;
        std::vector<uint8_t> bytes(data + 1, data + size);
        wStream s;
        s.initWithBuffer(bytes.data(), bytes.size(), false);
        rdg->state = state;
        rdg_process_setup_packet(rdg.get(), &s);
    }
    if (YSmartPtr<rdpRdg> rdg = fuzzedGateway(core, data + 1, size - 1)) {
        const int64_t piece = int64_t(data[0] % 64) + 1;
        std::vector<uint8_t> buffer(static_cast<size_t>(piece));
        while (rdg_read_tunnel(rdg.get(), buffer.data(), piece) > 0) {
        }
    }
    rdp_context_free(instance.get());
    return 0;
}
