// Fuzzes the clipboard channel's reading of server messages: the first byte says whether long
// format names were agreed first, the rest is split into messages at each 2-byte length given
// before it. The channel has no plugin, so whatever it would send or post is dropped.

#include "RDP/client/RDPClipboardChannel.h"

#include "RDP/portability/wStream.h"

#include <cstdint>

namespace {

void rdpClipboardChannelFuzzFeed(RDPClipboardChannel* channel, const uint8_t* data, size_t size)
{
    YSmartPtr<wStream> stream = YMake<wStream>();
    // An exact-size buffer, so that a read past the message is a read past the allocation.
    if (!stream->initWithCapacity(size ? size : 1)) return;
    ws_put_bytes(stream.get(), data, size);
    ws_set_length(stream.get(), size);
    channel->receivePDU(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    YSmartPtr<RDPClipboardChannel> channel = YMake<RDPClipboardChannel>();
    if (data[0] & 1) {
        static const uint8_t kCaps[] = {7, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 1, 0, 12, 0, 2, 0, 0, 0, 2, 0, 0, 0};
        rdpClipboardChannelFuzzFeed(channel.get(), kCaps, sizeof kCaps);
    }
    size_t at = 1;
    while (size - at >= 2) {
        size_t length = size_t(data[at] | data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        rdpClipboardChannelFuzzFeed(channel.get(), data + at, length);
        at += length;
    }
    return 0;
}
