/*
 * Creates OUT channels, with all window fields starting at the context's receive window, and opens
 * their RPC_OUT_DATA request with a body length that depends on whether the channel is a
 * replacement.
 */
#include "RDP/gateway/RpcOutChannel.h"

#include "RDP/gateway/RpcChannelConnect.h"
#include "RDP/gateway/RpcContext.h"

const YClassName RpcOutChannel::kClassName = "RpcOutChannel";

// The first request's body is CONN/A1; a replacement's is OUT_R1/A3 and OUT_R2/C1.
static constexpr int32_t kRpcOutChannelContentLength = 76;
// OUT_R1/A3 takes 96 bytes (header 20, version 8, three cookies of 20, window 8) and OUT_R2/C1
// takes 24 (header 20, empty command 4). A change to either PDU must change this sum.
static constexpr int32_t kRpcOutChannelReplacementLength = 120;

void* RpcOutChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RpcChannel::cast(name);
}

YSmartPtr<RpcOutChannel> rpc_out_channel_create(rdpRpcContext* rpc)
{
    YSmartPtr<RpcOutChannel> channel = YMake<RpcOutChannel>();
    channel->receiveWindow = rpc->receiveWindow;
    channel->receiveWindowSize = rpc->receiveWindow;
    channel->receiverAvailableWindow = rpc->receiveWindow;
    channel->availableWindowAdvertised = rpc->receiveWindow;
    if (!rpc_channel_prepare(channel.get(), rpc, true)) return nullptr;
    return channel;
}

YResult rpc_out_connect_http(RpcOutChannel* channel, rdpRpcContext* rpc, bool replacement, double timeout)
{
    return rpc_channel_connect_http(channel, rpc, "RPC_OUT_DATA",
                                    replacement ? kRpcOutChannelReplacementLength : kRpcOutChannelContentLength,
                                    timeout);
}
