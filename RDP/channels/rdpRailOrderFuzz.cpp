// Fuzzes the RemoteApp channel's order reader: the input is one whole channel message, read by
// a connected plugin without a channel manager (its answers and events go nowhere).

#include "RDP/channels/railPlugin.h"
#include "RDP/channels/rdpRailOrder.h"

#include "RDP/portability/wStream.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<railPlugin> plugin = YMake<railPlugin>(nullptr);
    plugin->startConnected();
    YSmartPtr<rdpRailOrder> orders = plugin->orders();
    if (!orders) return 0;
    // An exact-size copy, so a read past the message is caught.
    YSmartPtr<wStream> stream = YMake<wStream>();
    if (!stream->initWithCapacity(size ? size : 1)) return 0;
    if (size) ws_put_bytes(stream.get(), data, size);
    ws_close_pdu(stream.get());
    ws_to_start(stream.get());
    // Twice, so the second order of a kind meets the record the first left.
    orders->receiveOrder(stream.get());
    ws_set_length(stream.get(), size);
    ws_to_start(stream.get());
    orders->receiveOrder(stream.get());
    return 0;
}
