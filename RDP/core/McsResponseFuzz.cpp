// Fuzzes the readers of the server's MCS PDUs on an exactly sized buffer: the conference create
// response with its server data blocks (certificate included), and the attach-user and
// channel-join confirms.

#include "RDP/core/RdpGcc.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/update/RdpSettings.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    rdpClientSettings* settings = rdp_settings_new(nullptr);
    if (!settings) return 0;
    settings->staticChannelCount = 3;
    settings->useStandardSecurity = size % 2 == 0;
    rdpMcs mcs;
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    gcc_read_conference_create_response(s.get(), &mcs, settings);
    ws_to_start(s.get());
    mcs_get_attach_user_confirm(&mcs, s.get());
    ws_to_start(s.get());
    uint16_t channel = 0;
    mcs_get_channel_join_confirm(&mcs, s.get(), &channel);
    rdp_settings_free(settings);
    return 0;
}
