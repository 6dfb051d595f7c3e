#pragma once
// What the two kinds of channel share: their header values and random cookie, and the opening of
// a channel (TCP and TLS to the gateway, then the request authorised with NTLM in two legs).

#include "RDP/gateway/RpcChannel.h"

// Fills the channel's header values (the OUT channel's pragma names the session too) and makes
// its cookie; false when no random bytes could be had.
bool rpc_channel_prepare(RpcChannel* channel, rdpRpcContext* rpc, bool out);
// 0 with the request's final leg sent (announcing `contentLength` bytes of body), the TCP or TLS
// failure, or -1 when the gateway gave no NTLM challenge.
YResult rpc_channel_connect_http(RpcChannel* channel, rdpRpcContext* rpc, const char* method, int32_t contentLength,
                                 double timeout);
