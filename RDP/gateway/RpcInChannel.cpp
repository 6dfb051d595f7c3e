/*
 * Creates the IN channel and opens its long-lived RPC_IN_DATA request, reducing the connect result
 * to success or failure. A channel that cannot be prepared is dropped and null returned.
 */
#include "RDP/gateway/RpcInChannel.h"

#include "RDP/gateway/RpcChannelConnect.h"
#include "RDP/gateway/RpcContext.h"

const YClassName RpcInChannel::kClassName = "RpcInChannel";

// An open-ended body: the request stays open for everything the client sends.
static constexpr int32_t kRpcInChannelContentLength = 0x40000000;

void* RpcInChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RpcChannel::cast(name);
}

YSmartPtr<RpcInChannel> rpc_in_channel_create(rdpRpcContext* rpc)
{
    YSmartPtr<RpcInChannel> channel = YMake<RpcInChannel>();
    // A starting value only: each flow-control acknowledgement handled in RtsConnect.cpp
    // recomputes it.
    channel->senderAvailableWindow = int32_t(rpc->receiveWindow);
    if (!rpc_channel_prepare(channel.get(), rpc, false)) return nullptr;
    return channel;
}

bool rpc_in_connect_http(RpcInChannel* channel, rdpRpcContext* rpc, double timeout)
{
    return rpc_channel_connect_http(channel, rpc, "RPC_IN_DATA", kRpcInChannelContentLength, timeout) == 0;
}
