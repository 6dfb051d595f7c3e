// Fuzzes the framing of incoming bytes: the header rules on exactly sized buffers, the TPKT, X.224
// and fast-path header readers, and the whole receive path over a socketpair, where every PDU the
// callback gets must be exactly as long as its header says.

#include "RDP/core/FastPathHeader.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/Tpkt.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void readHeaders(const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> bytes(input);
    wStream s;
    s.initWithBuffer(bytes.data(), bytes.size(), false);
    uint32_t headerSize = 0;
    rdp_transport_pdu_length(bytes.data(), bytes.size(), &headerSize);
    uint8_t li = 0, code = 0;
    uint16_t length = 0;
    rdpFastPath state{};
    if (ws_has(&s, 4)) tpkt_header_length(&s);
    tpdu_get_header(&s, &code, &li);
    ws_to_start(&s);
    tpdu_get_connection_confirm(&s, &li);
    ws_to_start(&s);
    fastpath_get_header(&state, &s, &length);
    ws_to_start(&s);
    fastpath_frame_length(&s);
}

int32_t checkLength(rdpTransport*, wStream* pdu, void*)
{
    uint32_t headerSize = 0;
    if (rdp_transport_pdu_length(pdu->data, ws_length(pdu), &headerSize) != ws_length(pdu)) std::abort();
    return 0;
}

void pump(const uint8_t* data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    if (size && send(ends[1], data, size, MSG_NOSIGNAL) != ssize_t(size)) std::abort();
    close(ends[1]);
    YSmartPtr<YSocketPosix> socket = YMake<YSocketPosix>(ends[0], nullptr, 0);
    rdpTransport* transport = rdp_transport_create(nullptr);
    transport->input = YSocketInputStream::streamWithSocket(socket.get());
    transport->receiveCallback = checkLength;
    rdp_transport_set_blocking(transport, false);
    // Every call reads at least a byte until the end, where it fails.
    for (size_t round = 0; round <= size + 1; ++round)
        if (transport_check_fds(&transport, nullptr) < 0) break;
    rdp_transport_destroy(transport);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    readHeaders(std::vector<uint8_t>(data, data + size));
    pump(data, size);
    return 0;
}
