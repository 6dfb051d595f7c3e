#pragma once
// The IN channel of RPC over HTTP: everything the client sends goes out in its request body. The
// fields are the abstract data model's: the send window the proxy's acknowledgements move.

#include "RDP/gateway/RpcChannel.h"

class RpcInChannel : public RpcChannel {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    int32_t bytesSent = 0;
    int32_t senderAvailableWindow = 0;
    uint32_t peerReceiveWindow = 0;
    int32_t connectionTimeout = 30;
    uint32_t keepAliveInterval = 0;
};

YSmartPtr<RpcInChannel> rpc_in_channel_create(rdpRpcContext* rpc);
// Opens the channel's connection and authorises its request; on success every later byte
// written to the channel is part of the request's body (announced as 1 GiB).
bool rpc_in_connect_http(RpcInChannel* channel, rdpRpcContext* rpc, double timeout);
