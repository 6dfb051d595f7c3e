#pragma once
// One HTTPS channel of RPC over HTTP: its own TCP and TLS connection to the gateway and one
// NTLM-authorised request ("RPC_IN_DATA" or "RPC_OUT_DATA") whose body (IN) or response body
// (OUT) then carries the RPC connection's bytes. The channel reads through one message reader
// over its TLS input (HTTP answers first, the PDUs behind them stay in it) and writes through its
// TLS output; tests hand it socket streams instead. Log tag "rpc".

#include "RDP/core/RdpTls.h"
#include "RDP/gateway/GatewayNtlm.h"
#include "RDP/gateway/HttpContext.h"
#include "RDP/gateway/RtsPdu.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <mutex>

struct rdpRpcContext;

enum rpcChannelState : uint32_t {
    kRpcChannelInitial = 0,
    kRpcChannelOpened = 4,
    kRpcChannelOutR1A3Sent = 5,
    kRpcChannelOutR2A6Handled = 7,
    kRpcChannelRecycled = 8,
};

class RpcChannel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    RpcChannel();
    ~RpcChannel() override;
    void* cast(YClassName name) const override;

    rdpGatewayNtlm* ntlm = nullptr;
    YSmartPtr<HttpContext> http;
    YSmartPtr<rdpTls> tls;
    rtsCookie cookie;
    uint32_t state = kRpcChannelInitial;
    std::recursive_mutex lock;
    // What the channel reads and writes once connected.
    YSmartPtr<YHTTPMessageInputStream> reader;
    YSmartPtr<YOutputStream> writer;
    // The bindings record handed to the NTLM context while the request is authorised.
    SecPkgContext_Bindings ntlmBindings{};
};

// Writes the whole PDU to the channel: true when every byte went out.
bool rpc_channel_write(RpcChannel* channel, const uint8_t* bytes, size_t length);
// Non-blocking read of the channel's byte stream: bytes read, 0 when none are there, -1 on
// failure or at its end.
int64_t rpc_channel_read(RpcChannel* channel, uint8_t* buffer, size_t length);
// Waits up to `seconds` for bytes on the channel: 0 when some came, -2 after the time, -1.
YResult rpc_channel_wait(RpcChannel* channel, double seconds);
// The streams without TLS, for tests: the channel reads `input` and writes `output`.
void rpc_channel_use_streams(RpcChannel* channel, YInputStream* input, YOutputStream* output);
// Frees the NTLM context of the channel's authorisation.
void rpc_channel_release_ntlm(RpcChannel* channel);
