#pragma once
// The OUT channel of RPC over HTTP: everything the gateway sends comes in its response body. The
// receive window fields decide when the client acknowledges what it received.

#include "RDP/gateway/RpcChannel.h"

class RpcOutChannel : public RpcChannel {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    uint32_t receiveWindow = 0;
    uint32_t receiveWindowSize = 0;
    uint32_t receiverAvailableWindow = 0;
    uint32_t bytesReceived = 0;
    uint32_t availableWindowAdvertised = 0;
};

YSmartPtr<RpcOutChannel> rpc_out_channel_create(rdpRpcContext* rpc);
// Opens the channel's connection and authorises its request (a replacement's announces 120
// bytes, the first one's 76): 0, the TCP or TLS failure, or -1.
YResult rpc_out_connect_http(RpcOutChannel* channel, rdpRpcContext* rpc, bool replacement, double timeout);
