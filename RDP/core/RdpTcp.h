#pragma once
// Opens the byte stream of an RDP connection and hands the transport its two streams: through the
// session's connector (directly, through an SSH tunnel or after Wake-on-LAN), relayed by the HVP
// session of a cloud connect, or directly with the socket connector under the process's proxy
// settings for "rdp". Sockets it opens or receives get no-delay, a receive buffer of at least
// 32 KB and keep-alive (idle 5 s, interval 2 s, 3 probes); relayed streams are left as they are.
//
// Every failure is the negative result of the service that failed; nothing is added here but
// for an entry's port past 65535, which no relay is asked for.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

struct rdpClientSettings;
class HVRemoteConnector;
class YHostEndpoint;
class YSocket;

inline constexpr int32_t kRdpTcpReceiveBuffer = 32768;
inline constexpr int32_t kRdpTcpKeepAliveIdle = 5;
inline constexpr int32_t kRdpTcpKeepAliveInterval = 2;
inline constexpr int32_t kRdpTcpKeepAliveCount = 3;

class rdpTcp : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpTcp() = default;
    ~rdpTcp() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YInputStream> input;
    YSmartPtr<YOutputStream> output;
};

YSmartPtr<rdpTcp> rdp_tcp_new();
YResult rdp_tcp_open_via_connector(rdpTcp* tcp, HVRemoteConnector* connector);
YResult rdp_tcp_open_direct(rdpTcp* tcp, const YHostEndpoint* endpoint, double timeout);
// No-delay (its failure fails at once), the receive buffer, then keep-alive and its three
// parameters, whose refusals are only logged; the result of the last step.
YResult rdp_tcp_tune_socket(YSocket* socket);
// The local address of the socket under the input stream; "127.0.0.1" (IPv4) without one.
void rdp_tcp_fill_client_address(rdpTcp* tcp, rdpClientSettings* settings);

// Stream operations of the class; nothing in the stack calls them.
int64_t rdp_tcp_read_available(rdpTcp* tcp, void* buffer, uint64_t length);
int64_t rdp_tcp_write_all(rdpTcp* tcp, const void* buffer, uint64_t length);
int32_t rdp_tcp_wait_readable(rdpTcp* tcp);
int32_t rdp_tcp_drop_streams(rdpTcp* tcp);
