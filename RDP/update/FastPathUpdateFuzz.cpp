// Fuzzes the fast-path update walk (headers, decompression, reassembly over several bodies, every
// update code) and the slow-path update, pointer and play-sound readers on exactly sized buffers.
// The first byte splits the input into two bodies so reassembly crosses PDUs.

#include "RDP/codec/BulkDecompression.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpFastPath.h"
#include "RDP/update/RdpUpdate.h"

#include <cstdint>
#include <vector>

namespace {

void readWith(const std::vector<uint8_t>& bytes, rdpUpdate* update, bool (*reader)(rdpUpdate*, wStream*))
{
    std::vector<uint8_t> copy = bytes;
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(copy.data(), copy.size(), false);
    reader(update, s.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    uint8_t seen[kRdpCapabilitySeenSize] = {};
    seen[30] = 1;
    rdpClientSettings settings{};
    settings.serverCapabilitySeen = seen;
    settings.unackedFrameLimit = 1;
    rdpUpdate* update = update_object_create(nullptr, &settings);
    rdp_mppc_dec* decompressor = bulk_context_new();
    rdpFastPathState* state = fastpath_state_create(update, decompressor);
    state->reassemblyLimit = 1 << 16;
    const size_t split = 1 + (size - 1) * data[0] / 255;
    for (auto [from, to] : {std::pair<size_t, size_t>{1, split}, {split, size}}) {
        std::vector<uint8_t> body(data + from, data + to);
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(body.data(), body.size(), false);
        fastpath_process_updates(state, s.get());
    }
    const std::vector<uint8_t> rest(data + 1, data + size);
    readWith(rest, update, update_process_update_pdu);
    readWith(rest, update, update_process_pointer_pdu);
    readWith(rest, update, update_process_play_sound_pdu);
    fastpath_state_destroy(state);
    bulk_context_free(decompressor);
    update_object_destroy(update);
    return 0;
}
