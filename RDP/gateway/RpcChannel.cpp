#include "RDP/gateway/RpcChannel.h"

#include <cstdlib>

const YClassName RpcChannel::kClassName = "RpcChannel";

RpcChannel::RpcChannel()
{
    http = YMake<HttpContext>();
}

RpcChannel::~RpcChannel()
{
    rpc_channel_release_ntlm(this);
}

void* RpcChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void rpc_channel_release_ntlm(RpcChannel* channel)
{
    if (!channel->ntlm) return;
    gateway_ntlm_release(channel->ntlm);
    std::free(channel->ntlm);
    channel->ntlm = nullptr;
}

bool rpc_channel_write(RpcChannel* channel, const uint8_t* bytes, size_t length)
{
    if (!channel || !channel->writer) return false;
    std::lock_guard<std::recursive_mutex> hold(channel->lock);
    return channel->writer->write(bytes, length) == 0;
}

int64_t rpc_channel_read(RpcChannel* channel, uint8_t* buffer, size_t length)
{
    if (!channel || !channel->reader) return -1;
    uint64_t got = 0;
    const YResult result = channel->reader->read(buffer, length, &got);
    if (result == 0) return int64_t(got < length ? got : length);
    if (result == kYResultSocketEmpty) return 0;
    if (result == kYResultEOF && got > 0) return int64_t(got < length ? got : length);
    return -1;
}

YResult rpc_channel_wait(RpcChannel* channel, double seconds)
{
    if (!channel || !channel->reader) return -1;
    if (channel->reader->pendingLength() > 0) return 0;
    // Anything but the time-out (bytes, the end, a failure) is for the next read to tell.
    return channel->reader->waitForBytes(seconds) == kYResultTimeout ? kYResultTimeout : 0;
}

void rpc_channel_use_streams(RpcChannel* channel, YInputStream* input, YOutputStream* output)
{
    channel->reader = YMake<YHTTPMessageInputStream>(input, false);
    channel->writer = output;
}
